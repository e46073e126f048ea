#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReadPng.h"

namespace {

namespace fs = std::filesystem;

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("replay-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }

    static std::string Read(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Runs the replay tool; returns its exit status and keeps its stderr.
    int Run(const std::string& args) {
        std::string command = std::string(HEKIRA_REPLAY) + " " + args + " 2>" + Path("stderr");
        int status = std::system(command.c_str());
        stderr_ = Read(Path("stderr"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
    std::string stderr_;
};

TEST_F(Replay, TheSameSeedGivesTheSameRun) {
    auto keys = Write("k", "2 down space\n5 up space\n6 down 37\n");
    std::string args = "--keys " + keys + " --ticks 12 --seed 4242 ";
    ASSERT_EQ(Run(args + "--trace " + Path("t1") + " --course " + Path("c1")), 0) << stderr_;
    ASSERT_EQ(Run(args + "--trace " + Path("t2") + " --course " + Path("c2")), 0) << stderr_;
    EXPECT_EQ(Read(Path("t1")), Read(Path("t2")));
    EXPECT_EQ(Read(Path("c1")), Read(Path("c2")));
    EXPECT_EQ(Lines(Read(Path("t1"))).size(), 13u);  // the load step and 12 ticks

    ASSERT_EQ(Run("--seed 4243 --course " + Path("c3")), 0) << stderr_;
    EXPECT_NE(Read(Path("c1")), Read(Path("c3")));
}

TEST_F(Replay, CourseFileHoldsEverySlot) {
    ASSERT_EQ(Run("--seed 1 --course " + Path("c")), 0) << stderr_;
    std::string course = Read(Path("c"));
    EXPECT_EQ(course.rfind(
                  R"({"BubbleNum":491,"UpperWallNum":251,"LowerWallNum":101,"Bubbles":[[600,)", 0),
              0u);
    // Slots past the counts are written too, zero.
    EXPECT_NE(course.find(R"([30000,)"), std::string::npos);
    EXPECT_NE(course.find(R"([0,0,0,false])"), std::string::npos);
    EXPECT_EQ(std::count(course.begin(), course.end(), '['), 3 + 3 * 1000);
}

TEST_F(Replay, TheTraceStopsWhenTheProgramEnds) {
    auto keys = Write("k", "# Esc on the title\n\n3 down esc   # ends it\n");
    ASSERT_EQ(Run("--keys " + keys + " --ticks 50 --trace " + Path("t")), 0) << stderr_;
    auto lines = Lines(Read(Path("t")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find(R"("tick":3,)"), std::string::npos);
    EXPECT_NE(lines[3].find(R"("ended":true)"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("ended":false)"), std::string::npos);
}

TEST_F(Replay, ShotsPaintTheClientImageAfterTheirTick) {
    auto keys = Write("k", "2 down space\n");
    ASSERT_EQ(Run("--seed 3 --keys " + keys + " --ticks 3 --shot 0:" + Path("title.png") +
                  " --shot 2:" + Path("game.png")),
              0)
        << stderr_;
    const auto title = ReadPng(Path("title.png"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Width, 640);
    EXPECT_EQ(title->Height, 480);
    EXPECT_EQ(title->At(0, 0), 0x00000000u);
    auto whiteInTitleBox = [](const Picture& image) {
        int white = 0;
        for (int y = 68; y < 200; ++y) {  // above the plane
            for (int x = 124; x < 581; ++x) white += image.At(x, y) == 0x00FFFFFF;
        }
        return white;
    };
    // The labels are painted over the canvas: the white title text is there.
    EXPECT_GT(whiteInTitleBox(*title), 3000);
    // After tick 2 the game has started: the title labels are gone.
    const auto game = ReadPng(Path("game.png"));
    ASSERT_TRUE(game);
    EXPECT_EQ(whiteInTitleBox(*game), 0);
}

TEST_F(Replay, AShotOfATickThatNeverRunsFailsTheRun) {
    // The program ends at tick 2 (Esc on the title), or the window closes before tick 3 runs.
    for (const char* script : {"2 down esc\n", "3 close\n"}) {
        SCOPED_TRACE(script);
        auto keys = Write("k", script);
        EXPECT_EQ(Run("--keys " + keys + " --ticks 5 --shot 1:" + Path("early.png") +
                      " --shot 3:" + Path("late.png")),
                  1);
        EXPECT_NE(stderr_.find("--shot 3:"), std::string::npos) << stderr_;
        EXPECT_TRUE(fs::exists(Path("early.png")));
        EXPECT_FALSE(fs::exists(Path("late.png")));
    }
}

TEST_F(Replay, MalformedScriptsAreRefusedByLine) {
    struct Case {
        const char* script;
        const char* line;
    };
    const Case cases[] = {
        {"1 down space\nhello\n", "line 2"},
        {"0 down space\n", "line 1"},
        {"3 down space\n2 up space\n", "line 2"},
        {"# fine\n1 down left\n", "line 2"},
        {"1 down 256\n", "line 1"},
        {"1 press space\n", "line 1"},
        {"1 down\n", "line 1"},
        {"1 close now\n", "line 1"},
        {"1 down space extra\n", "line 1"},
        {"-1 down space\n", "line 1"},
        {"1x down space\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto keys = Write("k", c.script);
        fs::remove(Path("t"));
        EXPECT_EQ(Run("--keys " + keys + " --ticks 3 --trace " + Path("t")), 2);
        EXPECT_NE(stderr_.find(c.line), std::string::npos) << stderr_;
        EXPECT_FALSE(fs::exists(Path("t")));  // nothing written
    }
}

TEST_F(Replay, BadArgumentsAreRefusedByName) {
    struct Case {
        std::string args;
        const char* named;
    };
    const Case cases[] = {
        {"--seed -1", "--seed"},
        {"--seed 4294967296", "--seed"},
        {"--seed abc", "--seed"},
        {"--ticks -3", "--ticks"},
        {"--ticks", "--ticks"},
        {"--shot 5", "--shot"},
        {"--shot x:a.png", "--shot"},
        {"--shot 3:", "--shot"},
        {"--frobnicate 1", "--frobnicate"},
        {"--keys /nonexistent/keys", "--keys"},
        {"--keys /", "--keys"},
        {"--trace /nonexistent/dir/t", "--trace"},
        {"--trace /", "--trace"},
        {"--ticks 3 --shot 4:x.png", "--shot 4:"},
        {"--shot 1:/nonexistent/dir/x.png --ticks 1", "--shot 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args + " --course " + Path("c")), 2);
        EXPECT_NE(stderr_.find(c.named), std::string::npos) << stderr_;
        EXPECT_FALSE(fs::exists(Path("c")));
    }
    // A course file that cannot be written leaves no trace file behind either,
    // and a trace file that was there before keeps what it held.
    EXPECT_EQ(Run("--trace " + Path("t") + " --course /nonexistent/dir/c"), 2);
    EXPECT_NE(stderr_.find("--course"), std::string::npos) << stderr_;
    EXPECT_FALSE(fs::exists(Path("t")));
    Write("kept", "an earlier trace\n");
    EXPECT_EQ(Run("--trace " + Path("kept") + " --course /nonexistent/dir/c"), 2);
    EXPECT_EQ(Read(Path("kept")), "an earlier trace\n");
}

}  // namespace
