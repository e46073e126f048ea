// Every test starts from a fresh program start.
#pragma once

#include <gtest/gtest.h>

#include "platform/random.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

class FreshRun : public ::testing::Test {
protected:
    void SetUp() override { Common::ResetRun(); }
    void TearDown() override { Common::ResetRun(); }

    static void Load(uint32_t seed = 1) {
        Random::FixSeed(seed);
        MainForm::Load();
    }
};
