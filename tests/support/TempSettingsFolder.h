/*
 * Construction empties and recreates a folder under the system's temp directory and hands its
 * settings.json path to the store; destruction redirects the store first and then deletes the
 * folder.
 */
#pragma once
// Points the settings store at a fresh folder for one test and removes it afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Settings.h"

class TempSettingsFolder {
public:
    explicit TempSettingsFolder(const std::string& prefix) {
        // Needs a running test, since current_test_info() is null outside one. The process id
        // keeps parallel runs of the same test apart.
        dir =
            std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = (dir / "settings.json").string();
        engine::Settings::SetStoragePath(file);
    }
    ~TempSettingsFolder() {
        engine::Settings::SetStoragePath((dir / "unused.json").string());
        std::filesystem::remove_all(dir);
    }
    TempSettingsFolder(const TempSettingsFolder&) = delete;
    TempSettingsFolder& operator=(const TempSettingsFolder&) = delete;

    std::filesystem::path dir;
    std::string file;
};
