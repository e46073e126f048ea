#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ReadPng.h"
#include "host/Words.h"

namespace {

namespace fs = std::filesystem;

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart that run at the same time in separate
        // processes.
        dir_ = fs::temp_directory_path() /
               ("replay-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // The framework calls this after a failed ASSERT in a test body too, so the folder goes away
    // either way.
    void TearDown() override { fs::remove_all(dir_); }

    // The result goes into shell commands unquoted, so names passed here must hold no spaces or
    // shell characters.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The stream is a temporary that is closed at the end of its statement, so the text is on file
    // before the path is handed to the tool.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }

    // A file that cannot be opened reads as an empty string; where its existence matters, a test
    // has to ask for that separately.
    static std::string Read(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Runs the replay tool through the shell; returns its exit status and keeps
    // its stdout and stderr. `redirect` comes last, so it can send stdout
    // elsewhere; `before` runs in the same shell first.
    int Run(const std::string& args, const std::string& redirect = "",
            const std::string& before = "") {
        // exec puts the tool in the shell's place, so the status is the tool's own. The shell
        // applies redirections from left to right, and a later one for the same stream wins: with
        // "> /dev/full" in `redirect`, the stdout file is created but stays empty. `before` must
        // bring its own separator, such as ";" or "&&".
        std::string command = before + " exec " + HEKIRA_REPLAY + " " + args + " >" +
                              Path("stdout") + " 2>" + Path("stderr") + " " + redirect;
        int status = std::system(command.c_str());
        stdout_ = Read(Path("stdout"));
        stderr_ = Read(Path("stderr"));
        // A child killed by a signal gives -1, which matches none of the statuses the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What a refusal or a failure must look like: exactly one line on stderr.
    bool OneLine() const {
        // The count is tested first: once it is 1 the string cannot be empty, so back() is valid.
        // The second half makes sure that no unfinished text follows the newline.
        return std::count(stderr_.begin(), stderr_.end(), '\n') == 1 && stderr_.back() == '\n';
    }

    // The files of the test's folder, so that a failed run can be seen to leave none.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // Run creates these two itself, so they say nothing about what the tool left.
            if (name != "stdout" && name != "stderr")
                names.push_back(name);
        }
        // Directory iteration has no fixed order; sorting lets callers compare with a written-out
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A closing newline adds no empty entry: "a\nb\n" gives two lines, so the size of the result
    // is the number of trace lines.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
    std::string stdout_;
    std::string stderr_;
};

TEST_F(Replay, TheSameSeedGivesTheSameRun) {
    auto keys = Write("k", "2 down space\n5 up space\n6 down 37\n");
    std::string args = "--keys " + keys + " --ticks 12 --seed 4242 ";
    // Both runs share all arguments but the output paths, so any difference between the files must
    // come from the tool itself.
    ASSERT_EQ(Run(args + "--trace " + Path("t1") + " --course " + Path("c1")), 0) << stderr_;
    ASSERT_EQ(Run(args + "--trace " + Path("t2") + " --course " + Path("c2")), 0) << stderr_;
    EXPECT_EQ(Read(Path("t1")), Read(Path("t2")));
    EXPECT_EQ(Read(Path("c1")), Read(Path("c2")));
    EXPECT_EQ(Lines(Read(Path("t1"))).size(), 13u);  // the load step and 12 ticks

    // A course needs neither keys nor ticks. The neighbouring seed must lay a different one, or
    // the equalities above would also hold for a tool that ignores its seed.
    ASSERT_EQ(Run("--seed 4243 --course " + Path("c3")), 0) << stderr_;
    EXPECT_NE(Read(Path("c1")), Read(Path("c3")));
}

TEST_F(Replay, CourseFileHoldsEverySlot) {
    ASSERT_EQ(Run("--seed 1 --course " + Path("c")), 0) << stderr_;
    std::string course = Read(Path("c"));
    // rfind with position 0 can match at the very start and nowhere else, so this is a test of the
    // opening text, counts included.
    EXPECT_EQ(course.rfind(
                  R"({"BubbleNum":491,"UpperWallNum":251,"LowerWallNum":101,"Bubbles":[[600,)", 0),
              0u);
    // Slots past the counts are written too, zero.
    EXPECT_NE(course.find(R"([30000,)"), std::string::npos);
    EXPECT_NE(course.find(R"([0,0,0,false])"), std::string::npos);
    // One bracket opens each of the three lists and one opens each of their 1000 slots: 3 + 3 *
    // 1000 = 3003.
    EXPECT_EQ(std::count(course.begin(), course.end(), '['), 3 + 3 * 1000);
}

TEST_F(Replay, TheTraceStopsWhenTheProgramEnds) {
    // The script also exercises the format: a comment line, a blank line and a comment behind an
    // event are all passed over.
    auto keys = Write("k", "# Esc on the title\n\n3 down esc   # ends it\n");
    ASSERT_EQ(Run("--keys " + keys + " --ticks 50 --trace " + Path("t")), 0) << stderr_;
    auto lines = Lines(Read(Path("t")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find(R"("tick":3,)"), std::string::npos);
    EXPECT_NE(lines[3].find(R"("ended":true)"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("ended":false)"), std::string::npos);
}

// A record's last line "T end" is its length: without --ticks the whole run
// plays, a --ticks wins, and the line may be followed by comments alone.
TEST_F(Replay, ARecordsEndIsTheTickCountWithoutTicks) {
    struct Case {
        const char* script;
        const char* args;
        size_t lines;      // of the trace: the load step and each tick
        const char* last;  // in the trace's last line
    };
    // With "6 end" the trace has the load step and ticks 1 to 6, so 7 lines; --ticks 9 runs on
    // past the end and gives 10. Events may stand one tick after the end, as 4 does with "3 end"
    // here, while 4 with "2 end" is refused in MalformedScriptsAreRefusedByLine.
    const Case cases[] = {
        {"2 down space\n6 end\n# a comment\n\n", "", 7, R"("tick":6,)"},
        {"2 down space\n6 end\n", "--ticks 3", 4, R"("tick":3,)"},
        {"2 down space\n6 end\n", "--ticks 9", 10, R"("tick":9,)"},
        {"0 end\n", "", 1, R"("tick":0,)"},
        // a close, and keys let go, after the last tick: never reached by a tick
        {"4 down space\n4 close\n3 end\n", "", 4, R"("tick":3,"scene":0,)"},
        {"4 close\n3 end\n", "--ticks 4", 5, R"("tick":4,"scene":0,)"},
        {"3 down esc\n3 end\n", "", 4, R"("ended":true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.args);
        // The first line supplies the seed. Without it the tool would draw one and report it, and
        // the check for an empty stderr would fail.
        auto keys = Write("k", std::string("# replay: --seed 9\n") + c.script);
        ASSERT_EQ(Run("--keys " + keys + " " + c.args + " --trace " + Path("t")), 0) << stderr_;
        EXPECT_EQ(stderr_, "");
        const auto lines = Lines(Read(Path("t")));
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_NE(lines.back().find(c.last), std::string::npos) << lines.back();
    }
    // A shot after the end is refused as one after --ticks is, naming the end.
    auto keys = Write("k", "6 end\n");
    // No seed is given here, yet the whole of stderr is compared: the refusal has to come before
    // any word about a drawn seed.
    EXPECT_EQ(Run("--keys " + keys + " --shot 7:" + Path("p.png")), 2);
    EXPECT_EQ(stderr_, "hekiraplane-replay: --shot 7:" + Path("p.png") +
                           ": after the last tick ('6 end' of --keys " + keys + ")\n");
}

TEST_F(Replay, ShotsPaintTheClientImageAfterTheirTick) {
    auto keys = Write("k", "2 down space\n");
    // Shot 0 shows the state after the load step, before any key. Shot 2 comes after the tick
    // whose Space press starts the game.
    ASSERT_EQ(Run("--seed 3 --keys " + keys + " --ticks 3 --shot 0:" + Path("title.png") +
                  " --shot 2:" + Path("game.png")),
              0)
        << stderr_;
    const auto title = ReadPng(Path("title.png"));
    // ReadPng may come back empty; the ASSERT ends the test before the picture is dereferenced.
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Width, 640);
    EXPECT_EQ(title->Height, 480);
    EXPECT_EQ(title->At(0, 0), 0x00000000u);
    // Counts pure white pixels with x from 124 to 580 and y from 68 to 199, an area of 457 * 132 =
    // 60324 pixels. The threshold of 3000 used below is about 5 percent of it.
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
        // Tick 3 lies within --ticks 5, so the command line is accepted and the failure shows up
        // during the run, with status 1 instead of 2. Tick 1 runs in both scripts, and its picture
        // is kept although the run fails.
        EXPECT_EQ(Run("--keys " + keys + " --ticks 5 --shot 1:" + Path("early.png") +
                      " --shot 3:" + Path("late.png")),
                  1);
        // Just a part is looked for, because no seed is given and stderr may also hold the line
        // about the drawn one.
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
        // a record's end: a tick count, last, not before its events
        {"4 down space\n2 end\n", "line 2"},
        {"2 end\n2 down space\n", "line 2"},
        {"2 end\n2 end\n", "line 2"},
        {"-1 end\n", "line 1"},
        {"end\n", "line 1"},
        {"2 end now\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto keys = Write("k", c.script);
        // Clears what a failing case may have left, so that it is not held against the next.
        fs::remove(Path("t"));
        EXPECT_EQ(Run("--keys " + keys + " --ticks 3 --trace " + Path("t")), 2);
        EXPECT_NE(stderr_.find(c.line), std::string::npos) << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
        EXPECT_FALSE(fs::exists(Path("t")));  // nothing written
    }
}

TEST_F(Replay, HostileScriptsAreRefusedWithAShortPrintableMessage) {
    using namespace std::string_literals;
    const std::string longWord(1 << 20, 'x');
    struct Case {
        std::string script;
        std::string said;  // a part of the message
    };
    const Case cases[] = {
        {"1 down \x1b[31mred\x07\n", "'\\x1b[31mred\\x07'"},
        {"1 down " + longWord + "\n", "unknown key 'xxxxxxxx"},
        {"\x1b]0;title\x07 down up\n", "tick '\\x1b]0;title\\x07'"},
        {"1 down up\n\n3 down up\0\n"s, "line 3: a NUL byte"},
        {"\0\0\0\x89PNG"s, "line 1: a NUL byte"},
        {"99999999999999999999 down up\n",
         "line 1: the run is longer than the 10000000 ticks this game plays back"},
        {"1 down 99999999999999999999\n", "line 1: unknown key"},
        {"4 down up\n3 up up\n", "line 2: tick 3 comes before"},
        {"5 down up\n" + std::string(1000, '0') + "3 up up\n", "line 2: tick 3 comes before"},
        {"1 down up\n-2 up up\n", "line 2: tick '-2'"},
        {"# replay: --seed 4294967296\n", "line 1: --seed '4294967296': too large"},
        {"# replay: --ticks 4 --seed\n", "line 1: --seed: missing value"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "1 down up\n",
         "line 1: tick '\\xef\\xbb\\xbf1'"},  // one mark only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        auto keys = Write("k", c.script);
        fs::remove(Path("t"));
        EXPECT_EQ(Run("--seed 1 --keys " + keys + " --ticks 5 --trace " + Path("t")), 2);
        EXPECT_NE(stderr_.find(c.said), std::string::npos) << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
        EXPECT_LT(stderr_.size(), 300u);
        EXPECT_TRUE(std::none_of(stderr_.begin(), stderr_.end() - 1, [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20;
        })) << "a control byte reaches the terminal";
        EXPECT_FALSE(fs::exists(Path("t")));
    }
}

TEST_F(Replay, HugeScriptsAreRefusedUnread) {
    // A sparse file of 100 MB costs no disk, and a pipe has no size to look at:
    // both are refused at the limit.
    auto keys = Path("huge");
    // resize_file needs an existing file, so one byte is written first. The rest reads as zeros:
    // had the tool parsed the content, it would have complained of a NUL byte and not of the size.
    std::ofstream(keys).put('\n');
    fs::resize_file(keys, 100u << 20);
    EXPECT_EQ(Run("--keys " + keys + " --trace " + Path("t")), 2);
    EXPECT_NE(stderr_.find("--keys " + keys + ": larger than 16 MB"), std::string::npos) << stderr_;
    EXPECT_TRUE(OneLine()) << stderr_;
    // /dev/zero never ends, so this run returns only because the tool stops reading at its limit.
    EXPECT_EQ(Run("--keys - --trace " + Path("t"), "< /dev/zero"), 2);
    EXPECT_NE(stderr_.find("--keys -: larger than 16 MB"), std::string::npos) << stderr_;
    EXPECT_FALSE(fs::exists(Path("t")));
}

TEST_F(Replay, AByteOrderMarkAndWindowsLineEndsAreText) {
    auto plain = Write("plain", "2 down space\n3 up space\n");
    // The literal is split after the mark because "\xBF2" would be taken as one hex escape.
    auto marked = Write("marked",
                        "\xEF\xBB\xBF"
                        "2 down space\r\n3 up space\r\n");
    ASSERT_EQ(Run("--seed 9 --ticks 4 --trace " + Path("t1") + " --keys " + plain), 0) << stderr_;
    ASSERT_EQ(Run("--seed 9 --ticks 4 --trace " + Path("t2") + " --keys " + marked), 0) << stderr_;
    EXPECT_EQ(Read(Path("t1")), Read(Path("t2")));
    // Holds for the marked script, which ran last: neither the mark nor the carriage returns draw
    // a warning.
    EXPECT_EQ(stderr_, "");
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
        {"foo", "unknown argument 'foo'"},
        {"--keys ''", "--keys: an empty value"},
        {"--trace ''", "--trace: an empty value"},
        {"--course ''", "--course: an empty value"},
        {"--ticks 99999999999999999999", "--ticks 99999999999999999999: the run is longer"},
        {"--seed 99999999999", "--seed 99999999999: too large"},
        {"--shot 99999999999999999999:x.png", "--shot 99999999999999999999:x.png: the tick"},
        {"--seed 1 --seed 2", "--seed 2: --seed is given twice"},
        {"--ticks 1 --ticks 2", "--ticks 2: --ticks is given twice"},
        {"--trace /dev/full --keys /nonexistent/keys", "--keys"},
        {std::string("--\x1b[2J"), "unknown argument '--\\x1b[2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args + " --course " + Path("c")), 2);
        EXPECT_NE(stderr_.find(c.named), std::string::npos) << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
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

TEST_F(Replay, OutputsThatFailWhileWrittenFailTheRun) {
    struct Case {
        std::string args, redirect;
        const char* named;
    };
    // /dev/full can be opened, but each write to it fails for lack of space. The error therefore
    // appears after the arguments have passed, which is why the status is 1 and not 2.
    const Case cases[] = {
        {"--trace /dev/full", "", "--trace /dev/full: cannot write the file: No space left"},
        {"--course /dev/full", "", "--course /dev/full: cannot write the file: No space left"},
        {"--shot 0:/dev/full", "", "--shot 0:/dev/full: cannot write the file: No space left"},
        {"--trace -", "> /dev/full", "--trace -: cannot write standard output: No space left"},
        {"--course -", "> /dev/full", "--course -: cannot write standard output: No space left"},
        {"--help", "> /dev/full", "--help: cannot write standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " " + c.redirect);
        EXPECT_EQ(Run("--seed 1 --ticks 30 " + c.args, c.redirect), 1);
        EXPECT_NE(stderr_.find(c.named), std::string::npos) << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
    }
}

TEST_F(Replay, AFileThatFailsMidwayKeepsWhatItHeld) {
    // The file size limit fails a write part of the way into the trace, as a
    // full disk would (the tool does not let its signal, SIGXFSZ, kill it);
    // the earlier files stay as they were and no partial file is left beside
    // them.
    Write("trace", "an earlier trace\n");
    Write("course", "an earlier course\n");
    struct Case {
        std::string args;
        int blocks;  // of 512 bytes: the course takes some 70, a trace line about one
    };
    // 16 blocks are 8192 bytes, too few for the course of some 70 blocks or for 101 trace lines of
    // about one block each. 200 blocks are 102400 bytes: the course fits, but the 1001 lines of
    // the trace do not. The limit applies to each file by itself, not to their sum.
    const Case cases[] = {
        {"--ticks 100 --trace " + Path("trace"), 16},
        {"--course " + Path("course"), 16},
        {"--ticks 1000 --course " + Path("new") + " --trace " + Path("trace"), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The shell sets the limit on itself, and the tool inherits it through exec.
        const std::string limit = "ulimit -f " + std::to_string(c.blocks) + ";";
        EXPECT_EQ(Run("--seed 1 " + c.args, "", limit), 1);
        EXPECT_NE(stderr_.find(": cannot write the file: File too large"), std::string::npos)
            << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
        // Both earlier files are read after every case, including the one that the case did not
        // name.
        EXPECT_EQ(Read(Path("trace")), "an earlier trace\n");
        EXPECT_EQ(Read(Path("course")), "an earlier course\n");
    }
    // the course is complete before the trace fails, and is kept
    EXPECT_EQ(Files(), (std::vector<std::string>{"course", "new", "trace"}));
    EXPECT_EQ(Read(Path("new")).substr(0, 15), R"({"BubbleNum":49)");
}

TEST_F(Replay, OutputsKeepTheModeOfTheFileTheyReplace) {
    Write("t", "old\n");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement with default permissions would be noticed.
    fs::permissions(Path("t"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(Run("--seed 1 --trace " + Path("t")), 0) << stderr_;
    EXPECT_EQ(fs::status(Path("t")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_NE(Read(Path("t")), "old\n");
    // a link stays a link; the file it points to gets the trace
    fs::create_symlink(Path("t"), Path("link"));
    ASSERT_EQ(Run("--seed 2 --trace " + Path("link")), 0) << stderr_;
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    // Reads the target and not the link, and looks for the first trace line, which is that of the
    // load step.
    EXPECT_EQ(Read(Path("t")).rfind("{\"tick\":0,", 0), 0u);
}

TEST_F(Replay, TwoOutputsOntoOneFileAreRefused) {
    Write("old", "kept\n");
    fs::create_symlink(Path("old"), Path("link"));
    fs::create_hard_link(Path("old"), Path("hard"));
    auto keys = Write("k", "1 down space\n");
    struct Case {
        std::string args;
        const char* said;
    };
    // One file can be reached by the same name, a detour through "..", a symbolic link, a hard
    // link or an open descriptor. As x does not exist yet, those cases cannot rest on comparing
    // existing files. In each pair the complaint opens with the second option.
    const Case cases[] = {
        {"--trace x --course x", "--course x: the same file as --trace x"},
        {"--trace x --shot 0:x", "--shot 0:x: the same file as --trace x"},
        {"--shot 0:x.png --shot 0:x.png", "--shot 0:x.png: the same file as --shot 0:x.png"},
        {"--course x --trace ./sub/../x", "--course x: the same file as --trace ./sub/../x"},
        {"--trace old --course link", "--course link: the same file as --trace old"},
        {"--trace old --course hard", "--course hard: the same file as --trace old"},
        {"--trace - --course -", "--course -: the same standard output as --trace -"},
        {"--trace - --course /dev/stdout", "--course /dev/stdout: the same file as --trace -"},
        {"--trace /dev/fd/1 --course -",
         "--course -: the same standard output as --trace /dev/fd/1"},
        {"--keys k --trace k", "--trace k: would overwrite the key script --keys k"},
    };
    // The directory has to exist for "./sub/../x" to lead back to x.
    fs::create_directory(Path("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // relative paths, from the test's folder
        EXPECT_EQ(Run(c.args, "", "cd " + dir_.string() + " &&"), 2);
        EXPECT_NE(stderr_.find(c.said), std::string::npos) << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
        // Neither x nor a temporary file may appear. Reading "old" also covers "link" and "hard",
        // which lead to the same content.
        EXPECT_EQ(Files(), (std::vector<std::string>{"hard", "k", "link", "old", "sub"}));
        EXPECT_EQ(Read(Path("old")), "kept\n");
        EXPECT_EQ(Read(keys), "1 down space\n");
    }
}

TEST_F(Replay, HelpAndNoArguments) {
    // In the last form --help follows another option and still wins over it.
    for (const char* help : {"--help", "-h", "--seed 3 --help"}) {
        SCOPED_TRACE(help);
        EXPECT_EQ(Run(help), 0);
        EXPECT_EQ(stdout_.rfind("usage: hekiraplane-replay", 0), 0u) << stdout_;
        EXPECT_EQ(stderr_, "");
    }
    // Copied now because the next Run replaces stdout_. Without arguments the same text has to
    // arrive on stderr, with status 2 and nothing on stdout.
    const std::string usage = stdout_;
    EXPECT_EQ(Run(""), 2);  // nothing asked for
    EXPECT_EQ(stderr_, usage);
    EXPECT_EQ(stdout_, "");
}

TEST_F(Replay, StandardInputAndOutput) {
    auto keys = Write("k", "2 down space\n");
    const std::string run = "--seed 8 --ticks 3 ";
    // The run with named files gives the reference texts for the two runs through "-" below.
    ASSERT_EQ(Run(run + "--keys " + keys + " --trace " + Path("t") + " --course " + Path("c")), 0)
        << stderr_;
    ASSERT_EQ(Run(run + "--keys - --course -", "< " + keys), 0) << stderr_;
    EXPECT_EQ(stdout_, Read(Path("c")));
    // The tool shares this process's working directory, so a "-" taken literally would have left a
    // file of that name here.
    EXPECT_FALSE(fs::exists("-"));
    // One output at a time may go to stdout, so the course gets a file while the trace is printed.
    ASSERT_EQ(Run(run + "--keys - --trace - --course " + Path("c2"), "< " + keys), 0) << stderr_;
    EXPECT_EQ(stdout_, Read(Path("t")));
    EXPECT_EQ(Read(Path("c2")), Read(Path("c")));
}

TEST_F(Replay, ADrawnSeedIsToldAndReplaysTheRun) {
    auto keys = Write("k", "2 down space\n5 down up\n");
    const std::string run = "--keys " + keys + " --ticks 12 --course " + Path("c1");
    ASSERT_EQ(Run(run + " --trace " + Path("t1")), 0) << stderr_;
    const std::string prefix = "hekiraplane-replay: seed ";
    ASSERT_EQ(stderr_.rfind(prefix, 0), 0u) << stderr_;
    // The seed is the text between the prefix and the next space: from "hekiraplane-replay: seed
    // 123 (replay with --seed 123)" it takes "123".
    const std::string seed =
        stderr_.substr(prefix.size(), stderr_.find(' ', prefix.size()) - prefix.size());
    // The whole line is rebuilt from the extracted seed, so a second, different number or any
    // further output fails here.
    EXPECT_EQ(stderr_, prefix + seed + " (replay with --seed " + seed + ")\n");
    ASSERT_EQ(Run("--seed " + seed + " --keys " + keys + " --ticks 12 --course " + Path("c2") +
                  " --trace " + Path("t2")),
              0)
        << stderr_;
    EXPECT_EQ(stderr_, "");  // a given seed is not told
    EXPECT_EQ(Read(Path("c1")), Read(Path("c2")));
    EXPECT_EQ(Read(Path("t1")), Read(Path("t2")));
}

TEST_F(Replay, TheScriptsOwnSeedUnlessTheCommandLineGivesOne) {
    auto keys = Write("k", "# replay: --seed 77 --ticks 40\n2 down space\n");
    // The course depends on the seed, so it tells which seed was used. It is compared with a run
    // that names the seed and has no key script at all.
    ASSERT_EQ(Run("--keys " + keys + " --ticks 2 --course " + Path("own")), 0) << stderr_;
    EXPECT_EQ(stderr_, "");
    ASSERT_EQ(Run("--seed 77 --course " + Path("77")), 0) << stderr_;
    EXPECT_EQ(Read(Path("own")), Read(Path("77")));
    ASSERT_EQ(Run("--seed 78 --keys " + keys + " --ticks 2 --course " + Path("given")), 0)
        << stderr_;
    ASSERT_EQ(Run("--seed 78 --course " + Path("78")), 0) << stderr_;
    EXPECT_EQ(Read(Path("given")), Read(Path("78")));
    EXPECT_NE(Read(Path("own")), Read(Path("given")));
    // only a first line holds the replay arguments
    auto later = Write("later", "\n# replay: --seed 77\n");
    // The first line of this script is blank, which makes the seed on the second an ordinary
    // comment. The tool then has to draw one and say so.
    ASSERT_EQ(Run("--keys " + later), 0) << stderr_;
    EXPECT_NE(stderr_.find("seed "), std::string::npos) << stderr_;
}

TEST_F(Replay, EventsAfterTheLastTickAreWarnedOf) {
    struct Case {
        const char* script;
        const char* said;  // empty: no warning
    };
    const Case cases[] = {
        {"3 down up\n4 up up\n", ""},
        {"3 down up\n5 up up\n",
         "warning: --keys K: the event of line 2 comes after the last "
         "tick (--ticks 4) and is not replayed"},
        {"1 down up\n# a comment\n7 up up\n8 close\n",
         "warning: --keys K: the 2 events from line 3 on come after the last tick (--ticks 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto keys = Write("k", c.script);
        EXPECT_EQ(Run("--seed 1 --ticks 4 --keys " + keys), 0);
        std::string said = c.said;
        if (!said.empty()) {
            // K stands for the script's path, which is known only at run time. It is the first
            // capital K in the text, so find hits the right place.
            said.replace(said.find('K'), 1, keys);
            said = "hekiraplane-replay: " + said;
        }
        // Only the beginning is compared, as the last expected text stops short of the full
        // message. For an empty expectation this compares nothing, and the next check does the
        // work.
        EXPECT_EQ(stderr_.substr(0, said.size()), said);
        EXPECT_EQ(said.empty(), stderr_.empty()) << stderr_;
    }
}

TEST_F(Replay, OutputsThatAreNotRegularFilesAreWrittenInPlace) {
    // These commands go to the shell directly, because Run's own redirections would get in the way
    // of the pipes and descriptors tried here.
    const std::string run = std::string(HEKIRA_REPLAY) + " --seed 5 --ticks 3 --trace ";
    ASSERT_EQ(Run("--seed 5 --ticks 3 --trace " + Path("expected")), 0) << stderr_;
    const std::string trace = Read(Path("expected"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    const std::string out = Path("out"), err = " 2>" + Path("err");
    struct Case {
        std::string command, holds;
    };
    // In the first case the status is that of cat, so the tool is judged by its stderr and the
    // output. In the last, cat starts in the background because opening a fifo for writing waits
    // for a reader; the tool's status is saved before wait, which lets cat finish before the
    // output is read.
    const Case cases[] = {
        {run + "/dev/stdout" + err + " | cat >" + out, trace},
        // appended to, as the shell's >> behind it asks
        {"echo old >" + out + "; exec " + run + "/dev/stdout >>" + out + err, "old\n" + trace},
        {"exec " + run + "/dev/fd/3 3>" + out + err, trace},
        {"cat " + Path("fifo") + " >" + out + " & " + run + Path("fifo") + err +
             "; status=$?; wait; exit $status",
         trace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int status = std::system(c.command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(Path("err"));
        EXPECT_EQ(Read(Path("err")), "");
        EXPECT_EQ(Read(out), c.holds);
        // The fifo must still be listed, and no temporary file may have been left next to the
        // outputs.
        EXPECT_EQ(Files(), (std::vector<std::string>{"err", "expected", "fifo", "out"}));
    }
}

// Waits for `done`, checking every 10 ms; false after 20 s.
bool WaitFor(const std::function<bool()>& done) {
    // 2000 rounds of 10 ms make the 20 s. The condition is tested before each sleep, so one that
    // already holds costs no time.
    for (int i = 0; i < 2000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(Replay, ASignalRemovesTheTemporaryFilesAndEndsTheRun) {
    Write("trace", "an earlier trace\n");
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::string ticks = "10000000";  // far more than a test waits for
    struct Case {
        int signal;
        bool blocked;  // in a write to a pipe that nobody reads, or between two ticks
    };
    const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGPIPE, false},
                          {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.blocked ? ", blocked" : ""));
        // The reader of the pipe, which never reads.
        const int reader = c.blocked ? ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::vector<std::string> args = {HEKIRA_REPLAY,
                                         "--seed",
                                         "1",
                                         "--ticks",
                                         ticks,
                                         "--shot",
                                         ticks + ":" + Path("shot.png"),
                                         "--trace",
                                         Path(c.blocked ? "pipe" : "trace")};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A test runner may have started this with SIGINT ignored; the tool
        // leaves an ignored signal ignored.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals, s);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, Path("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        // The run is under way: its files are being written, or the pipe is full.
        const bool underWay = WaitFor([&] {
            if (c.blocked) {
                int held = 0;
                return ::ioctl(reader, FIONREAD, &held) == 0 &&
                       held > ::fcntl(reader, F_GETPIPE_SZ) - 4096;
            }
            for (const auto& entry : fs::directory_iterator(dir_)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with(".trace.") && entry.file_size() > 0) {
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(underWay) << "the run did not get under way: " << Read(Path("stderr"));
        ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (reader >= 0) {
            ::close(reader);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal)
            << "status " << status << ": " << Read(Path("stderr"));
        EXPECT_EQ(Files(), (std::vector<std::string>{"pipe", "trace"}));
        EXPECT_EQ(Read(Path("trace")), "an earlier trace\n");
    }
}

TEST_F(Replay, TheReadmesKeyScriptGivesTheSeedOfItsPictures) {
    // scripts/pictures draws docs/ from seed 10 and docs/flight.keys; the
    // script alone flies that course.
    const std::string keys = std::string(HEKIRA_SOURCE_DIR) + "/docs/flight.keys";
    ASSERT_EQ(Run("--keys " + keys + " --course " + Path("own")), 0) << stderr_;
    // No word of a drawn seed means that the script names one itself.
    EXPECT_EQ(stderr_.find("hekiraplane-replay: seed "), std::string::npos) << stderr_;
    ASSERT_EQ(Run("--seed 10 --course " + Path("ten")), 0) << stderr_;
    // Compared inside EXPECT_TRUE so that a failure prints the hint below and not two whole
    // courses.
    EXPECT_TRUE(Read(Path("own")) == Read(Path("ten")))
        << keys << " flies another course than seed 10: its first line should be "
        << "'# replay: --seed 10'";
}

// The peak resident size of one run of the tool, in kilobytes.
long PeakKilobytes(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = HEKIRA_REPLAY;
    argv.push_back(program.data());
    // argv needs writable strings and args is const, so the pointers lead into a copy that lives
    // until the child has been started.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier children do not raise the figure. A
    // failed wait, a signal or a nonzero exit all give -1, which callers can tell from a real
    // size.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

TEST_F(Replay, ALongRunNeedsNoMoreMemoryThanAShortOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory back on purpose";
#endif
    // A game started every 3000 ticks, the plane climbing in spurts and the
    // rider jumping now and then: the stage, the misses, the goal and the title.
    std::string script;
    // Twenty games, started at ticks 1, 3001 and so on up to 57001. In the first, Up is held from
    // tick 6 to 18, then from 46 to 58, and last from 2886 to 2898. That is before the next start,
    // so the events stay in the rising order the tool demands.
    for (int game = 1; game < 60000; game += 3000) {
        script += std::to_string(game) + " down space\n" + std::to_string(game + 1) + " up space\n";
        for (int t = game + 5; t < game + 2900; t += 40) {
            script += std::to_string(t) + " down up\n" + std::to_string(t + 12) + " up up\n";
            if (t % 120 == 0) {
                script += std::to_string(t + 13) + " down space\n" + std::to_string(t + 14) +
                          " up space\n";
            }
        }
    }
    auto keys = Write("k", script);
    // Both lengths use the same script, so the memory for reading it weighs equally in both. In
    // the short run most events lie after the last tick; that brings a warning, which
    // PeakKilobytes sends to /dev/null, and not a failure. The trace is discarded too.
    auto peak = [&](int ticks) {
        return PeakKilobytes({"--seed", "5", "--keys", keys, "--ticks", std::to_string(ticks),
                              "--trace", "/dev/null"});
    };
    const long shortRun = peak(600), longRun = peak(60000);
    // Rules out the -1 of a failed run, which would make the comparison below meaningless.
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    // Two runs of the same length differ by up to about 200 KB (where the loader
    // and the kernel place things), so the bound is absolute: 1 MB over 59400
    // ticks is less than one of the allocator's smallest blocks (32 bytes) lost
    // on every tick.
    EXPECT_LE(longRun, shortRun + 1024) << "peak resident size " << shortRun
                                        << " KB after 600 ticks, " << longRun << " KB after 60000";
}

}  // namespace

namespace {

// The replay tool reads a link as --keys (given as the value, or in a file)
// and prints a record's link with --link, on the site --site names.
TEST_F(Replay, LinksAreReadAndMade) {
    const std::string keys = std::string(HEKIRA_SCENARIOS) + "/miss_and_resume.keys";
    ASSERT_EQ(Run("--keys " + keys + " --ticks 62 --trace " + Path("straight")), 0) << stderr_;
    ASSERT_EQ(Run("--link " + keys), 0) << stderr_;
    const std::string link = stdout_.substr(0, stdout_.find('\n'));
    EXPECT_TRUE(link.starts_with("http://127.0.0.1:8080/#run=")) << link;
    EXPECT_EQ(Run("--keys '" + link + "' --ticks 62 --trace " + Path("linked")), 0) << stderr_;
    EXPECT_EQ(Read(Path("linked")), Read(Path("straight")));
    EXPECT_EQ(Run("--keys " + Write("link.txt", link + "\n") + " --ticks 62 --trace " +
                  Path("from-file")),
              0)
        << stderr_;
    EXPECT_EQ(Read(Path("from-file")), Read(Path("straight")));
    // The same link from the link, from standard input, on another site.
    EXPECT_EQ(Run("--link " + Path("link.txt")), 0);
    EXPECT_EQ(stdout_, link + "\n");
    EXPECT_EQ(Run("--link - --site https://example.org/hekira/", "<" + keys), 0);
    EXPECT_EQ(stdout_, "https://example.org/hekira/" + link.substr(link.find('#')) + "\n");

    const struct {
        std::string Args, Named;
    } refused[] = {
        {"--link " + keys + " --trace -", "--link prints a link and runs nothing"},
        {"--site http://x/", "--site goes with --link"},
        {"--link " + keys + " --site 'http://x/#y'", "the site 'http://x/#y' is not a page's"},
        {"--link " + Write("seedless", "1 down up\n"), "the record names no seed"},
        {"--keys 'http://127.0.0.1:8080/#run=Ag'",
         "the run link: what follows '#run=' is not a run"},
        {"--keys " + Write("bad.txt", "http://127.0.0.1:8080/#run=A*\n"), "bad.txt: the run link"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Run(c.Args), 2) << c.Args;
        EXPECT_NE(stderr_.find(c.Named), std::string::npos) << c.Args << ": " << stderr_;
        EXPECT_TRUE(OneLine()) << stderr_;
    }
}

// Runs a hostile visitor might pass on: each is refused with its reason
// before anything runs, or, valid and within the bound, played in memory
// that the 16 MB a record may have bounds.
TEST_F(Replay, HostileRunsAreRefusedOrPlayedWithinBounds) {
    std::string record = Read(std::string(HEKIRA_SCENARIOS) + "/goal_after_late_miss.keys");
    record += "2545 end\n";
    ASSERT_EQ(Run("--link " + Write("goal.keys", record)), 0) << stderr_;
    const std::string link = stdout_.substr(0, stdout_.find('\n'));
    std::string changed = link;
    changed[changed.size() - 5] = changed[changed.size() - 5] == 'x' ? 'y' : 'x';
    // Just over the cap, and an end far past the bound.
    std::string large =
        "# replay: --seed 3\n1 down up\n" + std::string((16 << 20) - 28, '#') + "\n";
    const std::string damaged = "the run link: this link is incomplete or damaged";
    const std::string tooLong = "the run is longer than the 10000000 ticks this game plays back";
    const struct {
        std::string What, Keys, Said;
    } refused[] = {
        {"an end at tick 10^9", "'http://127.0.0.1:8080/#run=AQWBlOvcAw'", tooLong},
        {"an end at tick 2^53", "'http://127.0.0.1:8080/#run=AQWBgICAgICAEA'", tooLong},
        {"a record of ten months", Write("long.keys", "# replay: --seed 1\n999999999999 end\n"),
         "long.keys line 2: " + tooLong},
        {"a record past 16 MB", Write("large.keys", large), "larger than 16 MB: not a key script"},
        {"a link cut in half", "'" + link.substr(0, link.size() / 2 + 14) + "'", damaged},
        {"a link cut by one character", "'" + link.substr(0, link.size() - 1) + "'", damaged},
        {"a link with one character changed", "'" + changed + "'", damaged},
        {"garbage", "'http://127.0.0.1:8080/#run=garbage'", "is not a run of this game"},
    };
    for (const auto& c : refused) {
        fs::remove(Path("t"));
        EXPECT_EQ(Run("--keys " + c.Keys + " --trace " + Path("t")), 2) << c.What;
        EXPECT_NE(stderr_.find(c.Said), std::string::npos) << c.What << ": " << stderr_;
        EXPECT_TRUE(OneLine()) << c.What << ": " << stderr_;
        EXPECT_FALSE(fs::exists(Path("t"))) << c.What;
    }
    // The whole link plays the record's run.
    ASSERT_EQ(Run("--keys '" + link + "' --trace " + Path("linked")), 0) << stderr_;
    ASSERT_EQ(Run("--keys " + Path("goal.keys") + " --trace " + Path("straight")), 0) << stderr_;
    EXPECT_EQ(Read(Path("linked")), Read(Path("straight")));

    // A record of 16 MB exactly, as many events as it can hold: read, and
    // played to its end in memory of the order of its size.
    std::string full = "# replay: --seed 3\n";
    int64_t tick = 1;
    for (; full.size() < (16 << 20) - 100; tick += 2) {
        full += std::to_string(tick) + " down up\n" + std::to_string(tick + 1) + " up up\n";
    }
    full += std::to_string(tick) + " end\n";
    full += std::string((16 << 20) - full.size() - 1, '#') + "\n";
    ASSERT_EQ(full.size(), size_t{16} << 20);
    const std::string fullKeys = Write("full.keys", full);
    ASSERT_EQ(Run("--keys " + fullKeys + " --trace " + Path("t") + " --ticks 3"), 0) << stderr_;
#if !defined(__SANITIZE_ADDRESS__)  // whose allocator holds freed memory back on purpose
    const long peak = PeakKilobytes({"--keys", fullKeys});
    ASSERT_GT(peak, 0) << "the 16 MB record did not play to its end";
    EXPECT_LT(peak, 200 * 1024) << "peak resident size in KB";
#endif
}

// The bound holds for --ticks too; a long run shows its progress on a
// terminal (here a pseudo-terminal), and only there.
TEST_F(Replay, TheBoundAndTheProgressOfALongRun) {
    EXPECT_EQ(Run("--ticks 10000001"), 2);
    EXPECT_EQ(stderr_,
              "hekiraplane-replay: --ticks 10000001: the run is longer than the "
              "10000000 ticks this game plays back\n");
    EXPECT_EQ(Run("--ticks 99999999999999999999999"), 2);
    EXPECT_NE(stderr_.find("the run is longer"), std::string::npos) << stderr_;

    const std::string keys = Write("k", "# replay: --seed 3\n1 down space\n2 up space\n");
    const std::string run = std::string(HEKIRA_REPLAY) + " --keys " + keys + " --ticks 200000";
    ASSERT_EQ(std::system(("script -qec '" + run + "' /dev/null >" + Path("terminal")).c_str()), 0);
    const std::string shown = Read(Path("terminal"));
    for (const char* at : {"\rhekiraplane-replay: tick 2000 of 200000 (1%)",
                           "\rhekiraplane-replay: tick 100000 of 200000 (50%)",
                           "\rhekiraplane-replay: tick 198000 of 200000 (99%)"}) {
        EXPECT_NE(shown.find(at), std::string::npos) << at << " in " << Printable(shown, 300);
    }
    // Cleared once the run is over.
    EXPECT_TRUE(shown.ends_with("\r")) << Printable(shown.substr(shown.size() - 80));
    // Not on a file, nor for a run that takes no time.
    EXPECT_EQ(Run("--keys " + keys + " --ticks 200000"), 0);
    EXPECT_EQ(stderr_, "");
    ASSERT_EQ(std::system(("script -qec '" + std::string(HEKIRA_REPLAY) + " --keys " + keys +
                           " --ticks 99999' /dev/null >" + Path("terminal"))
                              .c_str()),
              0);
    EXPECT_EQ(Read(Path("terminal")), "");
}

// --link names the site given, else the one the build names, else the
// local server, and says so.
TEST_F(Replay, ALinkNamesItsSite) {
    const std::string keys = std::string(HEKIRA_SCENARIOS) + "/miss_and_resume.keys";
    ASSERT_EQ(Run("--link " + keys + " --site https://example.org/play/"), 0) << stderr_;
    EXPECT_TRUE(stdout_.starts_with("https://example.org/play/#run=B")) << stdout_;
    EXPECT_EQ(stderr_, "");
    ASSERT_EQ(Run("--link " + keys), 0) << stderr_;
    if (std::string_view(HEKIRA_SITE_URL).empty()) {
        EXPECT_TRUE(stdout_.starts_with("http://127.0.0.1:8080/#run=B")) << stdout_;
        EXPECT_EQ(stderr_,
                  "hekiraplane-replay: note: the link names the local server "
                  "http://127.0.0.1:8080/ (make run-web); --site URL names the page's public "
                  "address\n");
    } else {
        EXPECT_TRUE(stdout_.starts_with(std::string(HEKIRA_SITE_URL) + "#run=B")) << stdout_;
        EXPECT_EQ(stderr_, "");
    }
}

}  // namespace
