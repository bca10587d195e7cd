/*
 * Tests the CAM job folder exchange: the job name rule, listing candidate files, activation that
 * sets a status flag and moves old jobs aside, polling that hands a finished job to the host, and
 * changing or disabling the folder. The fixture's Host records each path passed to openJobFile and
 * can run code inside that call. Time comes from the fixed `now` given through Options, so a file
 * counts as old once makeOld sets its write time an hour back. oneSecond polls four times, and the
 * tests show a job is taken only after two such seconds in which it stays unchanged and not empty.
 */
#include "ui/dialogs/cam_job_folder.h"

#include "platform/ini_file.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sparvel;
using test_support::readFile;
using test_support::writeFile;
namespace fs = std::filesystem;

namespace {

// The cases show the rule: a JOB_ prefix in any letter case, then only digits (possibly none),
// then .iso in any case. A sign, space, letter, missing underscore, other extension, trailing
// suffix or leading text fails.
TEST(CamJobName, FollowsTheJobPattern) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"JOB_12.iso", true},   {"job_0012.ISO", true}, {"JOB_.iso", true},
        {"JOB_12a.iso", false}, {"JOB12.iso", false},   {"JOB_-1.iso", false},
        {"JOB_ 1.iso", false},  {"JOB_1.nc", false},    {"JOB_1.iso.bak", false},
        {"MYJOB_1.iso", false}, {".iso", false},        {"JOB_1iso", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckValidVant3DFile(c.name), c.valid) << c.name;
}

// idle answers programIdle and accept is what openJobFile returns. whileOpening runs during the
// open, to stand in for an event loop that keeps polling.
struct Host final : Vant3DJobHost {
    bool idle = true;
    bool accept = true;
    std::vector<std::string> opened;
    std::function<void()> whileOpening;
    bool programIdle() override { return idle; }
    bool openJobFile(const std::string& path) override {
        opened.push_back(path);
        if (whileOpening)
            whileOpening();
        return accept;
    }
};

class CamJobFolderTest : public ::testing::Test {
protected:
    test_support::TempFolder temp{"camjobs"};
    fs::path dir = temp.path() / "Vant3DJobs";
    // The job folder reads this setting and writes back to it. The tests expect it cleared when
    // the folder is missing or the exchange is disabled, and stored in its canonical spelling on a
    // change.
    Guarded<std::string> folderSetting;
    Host host;
    fs::file_time_type now = fs::file_time_type::clock::now();

    void SetUp() override { fs::create_directory(dir); }

    // InitVant3DJob runs before the object is returned, so each test starts from an activated
    // folder.
    std::unique_ptr<Vant3DJobFolder> activate(const fs::path& folder) {
        folderSetting.set(folder.string());
        Vant3DJobFolder::Options options;
        options.now = [this] { return now; };
        auto jobs = std::make_unique<Vant3DJobFolder>(folderSetting, host, options);
        jobs->InitVant3DJob();
        return jobs;
    }

    // One second of the main window's 250 ms timer: the folder is looked at once.
    static bool oneSecond(Vant3DJobFolder& jobs) {
        bool taken = false;
        // The poll call sits on the left of || so it runs on all four passes even after a take.
        for (int i = 0; i < 4; ++i)
            taken = jobs.PollVant3DJob() || taken;
        return taken;
    }

    // "missing" is returned when the status file or key is absent, which keeps an absent flag
    // distinct from "0".
    static std::string status(const fs::path& folder) {
        return IniFile((folder / kVant3DStatusFileName).string())
            .ReadString(kVant3DStatusSection, kVant3DStatusKey, "missing");
    }

    void makeOld(const fs::path& file) { fs::last_write_time(file, now - std::chrono::hours(1)); }
};

TEST_F(CamJobFolderTest, ListsOnlyPlainWritableJobFilesInNameOrder) {
    for (const char* name : {"JOB_2.iso", "job_10.ISO", "JOB_1.iso", "notes.txt", "JOB_x.iso"})
        writeFile(dir / name, "G0 X0\n");
    writeFile(dir / "JOB_3.iso", "G0 X0\n");
    // JOB_3 is made read-only, JOB_4 is a symlink and JOB_5 a directory. All three pass the name
    // rule, but none may be listed.
    fs::permissions(dir / "JOB_3.iso",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_symlink(dir / "JOB_1.iso", dir / "JOB_4.iso");
    fs::create_directory(dir / "JOB_5.iso");

    folderSetting.set(dir.string());
    Vant3DJobFolder jobs(folderSetting, host);
    // The order compares names without case and as text, so job_10 sorts between JOB_1 and JOB_2.
    EXPECT_EQ(jobs.GetVant3DFilenames(),
              (std::vector<std::string>{"JOB_1.iso", "job_10.ISO", "JOB_2.iso"}));
}

TEST_F(CamJobFolderTest, ActivationAnnouncesTheProgramAndMovesOldJobsAside) {
    writeFile(dir / "JOB_1.iso", "old job\n");
    makeOld(dir / "JOB_1.iso");
    writeFile(dir / "JOB_2.iso", "arriving now\n"); // written just now: a new job
    auto jobs = activate(dir);

    EXPECT_TRUE(jobs->active());
    EXPECT_EQ(status(dir), "1");
    EXPECT_FALSE(fs::exists(dir / "JOB_1.iso"));
    EXPECT_EQ(readFile(dir / kVant3DAsideFolderName / "JOB_1.iso"), "old job\n");
    EXPECT_TRUE(fs::exists(dir / "JOB_2.iso"));

    jobs.reset(); // program end
    EXPECT_EQ(status(dir), "0");
}

TEST_F(CamJobFolderTest, AMissingFolderTurnsTheExchangeOff) {
    // Activating a folder that does not exist clears the setting and does not create the folder.
    auto jobs = activate(temp.path() / "not-there");
    EXPECT_FALSE(jobs->active());
    EXPECT_EQ(folderSetting.get(), "");
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_FALSE(fs::exists(temp.path() / "not-there"));
}

TEST_F(CamJobFolderTest, AJobIsTakenOnceUnchangedForASecondAndLaterJobsToo) {
    auto jobs = activate(dir);
    EXPECT_FALSE(oneSecond(*jobs)); // empty folder

    writeFile(dir / "JOB_7.iso", "G0 X1\n");
    EXPECT_FALSE(oneSecond(*jobs)); // first look
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(oneSecond(*jobs)); // unchanged a second later
    // A taken job is moved into the aside folder first, and the host is given that new path.
    const fs::path taken = dir / kVant3DAsideFolderName / "JOB_7.iso";
    ASSERT_EQ(host.opened, std::vector<std::string>{taken.string()});
    EXPECT_EQ(jobs->Vant3DFilename(), taken.string());
    EXPECT_EQ(readFile(taken), "G0 X1\n");
    EXPECT_FALSE(fs::exists(dir / "JOB_7.iso"));

    // The CAM program sends the next job under the same name.
    writeFile(dir / "JOB_7.iso", "G0 X2\n");
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_TRUE(oneSecond(*jobs));
    // The second job of the same name gets a -2 suffix in the aside folder, so the first copy is
    // not overwritten.
    const fs::path second = dir / kVant3DAsideFolderName / "JOB_7-2.iso";
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1], second.string());
    EXPECT_EQ(readFile(taken), "G0 X1\n"); // the first is kept
    EXPECT_EQ(readFile(second), "G0 X2\n");
}

TEST_F(CamJobFolderTest, AJobStillBeingWrittenIsNotTaken) {
    auto jobs = activate(dir);
    // An empty file never counts as finished. After each growth the count of unchanged seconds
    // starts again, so the job is taken only on the second look after the last write.
    writeFile(dir / "JOB_1.iso", "");
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_FALSE(oneSecond(*jobs)); // created but still empty
    writeFile(dir / "JOB_1.iso", "G0 X1\n");
    EXPECT_FALSE(oneSecond(*jobs));
    writeFile(dir / "JOB_1.iso", "G0 X1\nG0 X2\n");
    EXPECT_FALSE(oneSecond(*jobs)); // grew since the last look
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(oneSecond(*jobs));
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(CamJobFolderTest, OnlyTheFirstJobInOrderIsConsidered) {
    auto jobs = activate(dir);
    // JOB_2 sorts before JOB_3, so the finished JOB_3 waits while JOB_2 keeps growing. Once JOB_2
    // is gone, JOB_3 still needs a look of its own before a second look takes it.
    writeFile(dir / "JOB_3.iso", "complete\n");
    for (const char* growing : {"a\n", "ab\n", "abc\n"}) {
        writeFile(dir / "JOB_2.iso", growing);
        EXPECT_FALSE(oneSecond(*jobs));
    }
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(oneSecond(*jobs)); // JOB_2 is complete now: it comes first
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(fs::path(host.opened[0]).filename(), "JOB_2.iso");
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_TRUE(oneSecond(*jobs));
    EXPECT_EQ(fs::path(host.opened[1]).filename(), "JOB_3.iso");
}

TEST_F(CamJobFolderTest, AJobWaitsWhileTheProgramIsBusy) {
    auto jobs = activate(dir);
    writeFile(dir / "JOB_1.iso", "G0 X1\n");
    host.idle = false;
    // While the program is busy the file stays where it is, yet it is still being looked at. That
    // is why one idle second is enough afterwards.
    for (int second = 0; second < 5; ++second)
        EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(fs::exists(dir / "JOB_1.iso"));
    host.idle = true;
    EXPECT_TRUE(oneSecond(*jobs));
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(CamJobFolderTest, NoSecondJobIsHandedWhileTheFirstIsBeingOpened) {
    auto jobs = activate(dir);
    writeFile(dir / "JOB_1.iso", "one\n");
    writeFile(dir / "JOB_2.iso", "two\n");
    // The save prompt runs the event loop, and with it the poll timer.
    int nestedTaken = 0;
    // Twelve nested polls equal three seconds of the timer. Even so, JOB_2 must not be handed over
    // while JOB_1 is still being opened.
    host.whileOpening = [&] {
        for (int i = 0; i < 12; ++i)
            nestedTaken += jobs->PollVant3DJob() ? 1 : 0;
    };
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_TRUE(oneSecond(*jobs));
    EXPECT_EQ(nestedTaken, 0);
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(CamJobFolderTest, ADeclinedJobIsKeptAsideAndNotOfferedAgain) {
    auto jobs = activate(dir);
    host.accept = false; // the operator cancelled the save prompt
    writeFile(dir / "JOB_1.iso", "G0 X1\n");
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_TRUE(oneSecond(*jobs));
    // A declined job stays in the aside folder and, having left the watched folder, is not offered
    // again.
    for (int second = 0; second < 3; ++second)
        EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(readFile(dir / kVant3DAsideFolderName / "JOB_1.iso"), "G0 X1\n");
}

TEST_F(CamJobFolderTest, DisablingAndChangingTheFolder) {
    fs::path other = temp.path() / "Other" / "Vant3DJobs";
    fs::create_directories(other);
    auto jobs = activate(dir);

    // The same folder spelled another way is no change: nothing is moved again.
    writeFile(dir / "JOB_1.iso", "waiting\n");
    makeOld(dir / "JOB_1.iso");
    // A trailing slash names the same folder, so the old JOB_1 is not moved aside again and the
    // stored setting keeps its form without the slash.
    jobs->ChangeVant3DJobFolder(dir.string() + "/");
    EXPECT_TRUE(fs::exists(dir / "JOB_1.iso"));
    EXPECT_EQ(folderSetting.get(), dir.string());

    jobs->ChangeVant3DJobFolder(other.string());
    // Switching folders clears the flag in the old folder before setting it in the new one.
    EXPECT_EQ(status(dir), "0");
    EXPECT_EQ(status(other), "1");
    EXPECT_EQ(folderSetting.get(), other.string());

    jobs->DisableVant3DJob();
    EXPECT_EQ(status(other), "0");
    EXPECT_EQ(folderSetting.get(), "");
    EXPECT_FALSE(jobs->active());
    // After disabling, a file in the former folder is ignored however long it waits.
    writeFile(other / "JOB_1.iso", "G0\n");
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_FALSE(oneSecond(*jobs));
    EXPECT_TRUE(host.opened.empty());
}

} // namespace
