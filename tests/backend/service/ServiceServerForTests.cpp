// The service server's entry point as a program of its own, for tests that start it.
#include "backend/service/ServiceServerMain.h"

int main(int argc, char** argv) { return backend::ServiceServerMain(argc, argv); }
