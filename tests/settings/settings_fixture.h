// A fresh Windows directory and headless display for each settings test, the program's
// own module as the resource source, and an add-on picture library built on demand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/pe_fixture.h"
#include "host/saver_host_state.h"
#include "platform/platform.h"
#include "settings/picture_catalogue.h"
#include "settings/settings_store.h"

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("GLIMMERKINS_DISPLAY", "headless:800x600", 1);
        unsetenv("GLIMMERKINS_SCRIPT");
        SaverHostState.moduleInstance = GetModuleHandleA(nullptr);
        SaverSettings = SaverSettingsRecord{};
        SettingsFile = SettingsFileRecord{};
        PictureCatalogue = PictureCatalogueRecord{};
    }

    const std::filesystem::path& home() const { return home_.path(); }

    void WriteSettingsFile(const std::string& bytes) const { home_.Write("vezodov.ini", bytes); }
    std::string SettingsFileBytes() const { return home_.Read("vezodov.ini"); }

    // A script for the headless display (only read when the platform first starts).
    void UseScript(const std::string& lines) const {
        std::filesystem::path path = home() / "script.txt";
        std::ofstream(path) << lines;
        setenv("GLIMMERKINS_SCRIPT", path.c_str(), 1);
    }

    // An 8-bit picture resource of the given size: information header, 256 colours, rows.
    static std::vector<std::uint8_t> Picture(int width, int height) {
        std::vector<std::uint8_t> dib = fixture::PictureHeader(width, height, 8, 0, 0, 0);
        dib.resize(40 + 256 * 4, 0);
        for (int i = 0; i < 256; ++i) {
            dib[40 + 4 * i] = dib[40 + 4 * i + 1] = dib[40 + 4 * i + 2] = static_cast<std::uint8_t>(i);
        }
        dib.resize(dib.size() + static_cast<std::size_t>((width + 3) / 4 * 4 * height), 7);
        return dib;
    }

    // "zuzuzud.dll" in the Windows directory with the given strings and pictures.
    void MakeAddonLibrary(const std::map<int, std::string>& strings,
                          const std::map<int, std::vector<std::uint8_t>>& pictures) const {
        std::map<int, std::vector<std::u16string>> blocks;
        for (const auto& [id, text] : strings) {
            std::vector<std::u16string>& block = blocks[id / 16 + 1];
            block.resize(16);
            block[static_cast<std::size_t>(id % 16)] = std::u16string(text.begin(), text.end());
        }
        std::vector<fixture::Resource> resources;
        for (const auto& [blockId, texts] : blocks) {
            resources.push_back({6, static_cast<std::uint16_t>(blockId), 0x409, fixture::StringBlock(texts)});
        }
        for (const auto& [id, dib] : pictures) {
            resources.push_back({2, static_cast<std::uint16_t>(id), 0x409, dib});
        }
        fixture::WriteFile(home() / "zuzuzud.dll", fixture::BuildImage(fixture::BuildTree(resources)));
    }

private:
    FreshWindowsDirectory home_;
};
