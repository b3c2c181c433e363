#pragma once
// The texts the units drive (name label, ammunition and enemy counters) are interface texts;
// the units only set their string, colour and enabled flag.
#include "engine/ui/Text.h"

using TextLabel = engine::ui::Text;
