#pragma once
// Every test gets a blank profile of its own: nothing leaks between tests, and no test can
// touch a player's file.
#include <gtest/gtest.h>

#include <memory>

#include "platform/prefs/PlayerPrefs.h"

class FreshProfile : public ::testing::Test {
protected:
    FreshProfile() { engine::PlayerPrefs::Use(store.get()); }
    ~FreshProfile() override { engine::PlayerPrefs::Use(nullptr); }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::OpenInMemory();
};
