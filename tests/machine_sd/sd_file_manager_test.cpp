// The card's file manager against the simulated board's card (a folder): the
// tree after copies in and out, replace confirmations, removal, new folders,
// drag-out copies, transfers in chunks, a card that fails mid-copy, and card
// programs started from the tree.

#include "machine/sd_program_writer.h"
#include "tests/machine_sd/sd_card_rig.h"

#include <gtest/gtest.h>

#include <deque>

using namespace sparvel;
using namespace sparvel::test_support;
namespace fs = std::filesystem;
using enum TControllerStatus;

namespace {

// Each test gets its own SdCardRig: a simulated board whose card is a folder, beside a PC folder
// and a temp folder. The fixture also records which names the replace questions asked about.
class SdFiles : public ::testing::Test {
protected:
    // An ASSERT here stops the test before its body when the rig failed to start or open.
    void SetUp() override {
        ASSERT_TRUE(rig.started);
        ASSERT_TRUE(rig.opened);
    }
    // Scripted answers to the replace confirmations, and the names asked about.
    ReplaceQuestion answering(std::deque<ReplaceAnswer> answers) {
        // The deque is captured by value in a mutable lambda, so each question function uses up
        // its own copy of the answers; when they run out it answers Cancel. Every call adds
        // "folder X" or "file X" to asked, which keeps the order of the questions.
        return [this, answers](ReplaceKind kind, const std::string& name) mutable {
            asked.push_back((kind == ReplaceKind::Folder ? "folder " : "file ") + name);
            if (answers.empty())
                return ReplaceAnswer::Cancel;
            const ReplaceAnswer a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    // Returns the direct children's texts in byte order, so upper-case names come first: "Big
    // part.nc", "Empty folder", "Sub", "empty.txt".
    std::vector<std::string> childTexts(const SdNode* node) {
        std::vector<std::string> names;
        for (const auto& c : node->children())
            names.push_back(c->text());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes size bytes from bytePattern(size, seed) at a path relative to the PC folder and
    // returns that path; callers pass nested paths such as "Parts/Sub/deep.ngc".
    fs::path pcFile(const std::string& relative, size_t size, unsigned seed = 1) {
        const fs::path p = rig.pcFolder() / relative;
        writeBytes(p, bytePattern(size, seed));
        return p;
    }

    SdCardRig rig;
    // Names asked about, in order; tests clear it between drops.
    std::vector<std::string> asked;
};

// Worked: 999 stays in bytes; 1536/1024 gives 1.50 KB; 1000000/1048576 is about 0.954, shown as
// 0.95 MB. So a KB is 1024 bytes, a MB is 1048576 bytes, and two decimals are shown.
TEST(SdNames, SizesShowInBytesKilobytesAndMegabytes) {
    struct Case {
        uint64_t size;
        const char* text;
    } cases[] = {{999, "Size: 999 byte"},
                 {1536, "Size: 1.50 KB"},
                 {1000000, "Size: 0.95 MB"},
                 {1048576, "Size: 1.00 MB"}};
    for (const Case& c : cases)
        EXPECT_EQ(ShowFileSize(c.size), c.text) << c.size;
}

TEST(SdNames, CardNamesNeverLeadOutOfThePcFolderAndPcNamesMustFitTheCard) {
    // Empty and dot names, either kind of separator, absolute paths and control characters are
    // refused. Names that only contain "..", such as "a..b" or "..hidden", are allowed because
    // they step nowhere.
    for (const char* name : {"", ".", "..", "a/b", "../x", "a\\b", "/etc", "tab\tname"})
        EXPECT_FALSE(safePcName(name)) << name;
    for (const char* name : {"Part 1.nc", "JOB1.SPV", "..hidden", "a..b"})
        EXPECT_TRUE(safePcName(name)) << name;

    // Names made only of blanks, "..", and names with ':', '?', '|' or a newline are refused.
    for (const char* name : {"", "  ", "..", "a:b.txt", "what?.nc", "a|b", "new\nline"})
        EXPECT_FALSE(cardCanHoldName(name)) << name;
    // 255 characters is the longest name accepted.
    EXPECT_FALSE(cardCanHoldName(std::string(256, 'x')));
    EXPECT_TRUE(cardCanHoldName(std::string(255, 'x')));
    EXPECT_TRUE(cardCanHoldName("Project data.nc"));

    // An upper-case 8.3 name: up to 8 characters, then an optional dot with 1 to 3 more.
    // "TOOLONGNAME" has 11 characters and "SPVX" has 4; a lower-case name, a space, an empty part
    // on either side of the dot, or a path is refused.
    for (const char* name : {"JOB1.SPV", "PROJEC~1.NC", "A", "README"})
        EXPECT_TRUE(validShortName(name)) << name;
    for (const char* name : {"", "job1.spv", "TOOLONGNAME.SPV", "A.SPVX", "..", "A B.SPV",
                             "A.", ".SPV", "../A.SPV", "A/B.SPV"})
        EXPECT_FALSE(validShortName(name)) << name;
}

TEST_F(SdFiles, TheRunnableProgramTestWantsSpvInWorkOfTheTopLevelSparvel) {
    // The same job1.spv goes into four folders, so only its place decides the answer.
    for (const char* folder : {"Sparvel/Work", "Sparvel/Work/Sub", "Other/Sparvel/Work", "Work"})
        writeBytes(rig.cardFolder() / folder / "job1.spv", bytePattern(10));
    writeBytes(rig.cardFolder() / "Sparvel/Work/notes.txt", bytePattern(10));
    // Reads the card into the tree again; find sees files written into the card folder only after
    // this.
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    // Only a .spv file directly in Work under the top-level Sparvel folder counts. A deeper
    // subfolder, a nested Sparvel, a bare Work, another extension, a folder or the root do not.
    EXPECT_TRUE(SdFileManager::IsRunFileSD(rig.find("Sparvel/Work/job1.spv")));
    EXPECT_FALSE(SdFileManager::IsRunFileSD(rig.find("Sparvel/Work/notes.txt")));
    EXPECT_FALSE(SdFileManager::IsRunFileSD(rig.find("Sparvel/Work/Sub/job1.spv")));
    EXPECT_FALSE(SdFileManager::IsRunFileSD(rig.find("Other/Sparvel/Work/job1.spv")));
    EXPECT_FALSE(SdFileManager::IsRunFileSD(rig.find("Work/job1.spv")));
    EXPECT_FALSE(SdFileManager::IsRunFileSD(rig.find("Sparvel/Work")));
    EXPECT_FALSE(SdFileManager::IsRunFileSD(&rig.files.root()));
    // The runnable file gets the program picture and folders get the folder picture.
    EXPECT_EQ(rig.find("Sparvel/Work/job1.spv")->imageIndex(), kSdImageProgram);
    EXPECT_EQ(rig.find("Sparvel/Work")->imageIndex(), kSdImageFolder);
    EXPECT_EQ(rig.files.rootImageIndex(), kSdImageRoot);
    EXPECT_EQ(logTexts(rig.log).back(), "Flash disk stucture read.");
}

TEST_F(SdFiles, AFolderCopiedInAndOutKeepsItsContentsAndTheCardKeepsTheDates) {
    // The sizes span many sectors, exactly two sectors, zero bytes and one byte, spread over two
    // levels of subfolders.
    const std::vector<std::pair<std::string, size_t>> files{
        {"Parts/Big part.nc", 40000}, {"Parts/small.nc", 700},   {"Parts/two.nc", 1024},
        {"Parts/empty.txt", 0},       {"Parts/Sub/deep.ngc", 20000}, {"Parts/Sub/Deeper/x.nc", 1}};
    // Each file's index is its seed.
    for (size_t i = 0; i < files.size(); ++i)
        pcFile(files[i].first, files[i].second, static_cast<unsigned>(i));
    // No file writes this folder, so it is made on its own to check that empty folders travel too.
    fs::create_directories(rig.pcFolder() / "Parts/Empty folder");

    ASSERT_TRUE(rig.files.GetDiskDirStruct()); // sets the board's clock from the PC
    // With no scripted answers, any question would be answered Cancel; an empty asked shows that
    // none came, because the card held nothing of these names.
    ASSERT_TRUE(rig.files.CopyFilesToDisk({rig.pcFolder() / "Parts"}, rig.files.root(),
                                          answering({})));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(rig.messageTexts().empty());
    // What the copy added to the tree is what the card now holds.
    const SdNode* made = rig.find("Parts/Big part.nc");
    ASSERT_NE(made, nullptr);
    // Copied by value so that what the copy recorded can be compared after the tree is read again
    // below.
    const SdEntry madeEntry = *made->entry();
    // The entry's creation date and time are the PC time, in FAT encoding.
    EXPECT_EQ(madeEntry.fcrtDate, fatDate(fixedPcTime()));
    EXPECT_EQ(madeEntry.fcrtTime, fatTime(fixedPcTime()));
    const std::vector<std::string> copiedTop = childTexts(rig.find("Parts"));

    // Reading the card again must give the same children the copy added.
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    EXPECT_EQ(childTexts(rig.find("Parts")), copiedTop);
    EXPECT_EQ(childTexts(rig.find("Parts")),
              (std::vector<std::string>{"Big part.nc", "Empty folder", "Sub", "empty.txt",
                                        "small.nc", "two.nc"}));
    const SdEntry& read = *rig.find("Parts/Big part.nc")->entry();
    EXPECT_EQ(read.fsize, 40000u);
    EXPECT_EQ(read.fcrtDate, madeEntry.fcrtDate);
    // FAT keeps seconds halved in the low 5 bits; shifting them off compares only the hour and
    // minute.
    EXPECT_EQ(read.fcrtTime >> 5, madeEntry.fcrtTime >> 5); // hour and minute
    EXPECT_EQ(read.fn83, madeEntry.fn83);

    // Out again, as a drag to the desktop copies them into the temp folder.
    const std::vector<const SdNode*> selection{rig.find("Parts")};
    // Returns one path per selected node, the temp folder plus the node's name, for the drag to
    // offer.
    EXPECT_EQ(rig.files.AddSelectedFilesToSource(selection, rig.tempDir()),
              std::vector<std::string>{rig.tempDir() + "Parts"});
    // Copies the folder out recursively; every file, the empty one included, must match its PC
    // original byte for byte.
    ASSERT_TRUE(rig.files.CopySelectedToTemp(selection, rig.tempDir()));
    for (const auto& [relative, size] : files)
        EXPECT_EQ(readBytes(rig.tempFolder() / relative), readBytes(rig.pcFolder() / relative))
            << relative;
    EXPECT_TRUE(fs::is_directory(rig.tempFolder() / "Parts/Empty folder"));
}

TEST_F(SdFiles, ACardNameInTheWindowsCodePageCopiesToAPcFileThatOpens) {
    // Written on the card by a Windows program: "città.nc" in its code page.
    const std::string cardName = "citt\xE0.nc";
    // The tree shows and is searched by this name, while the entry's lfn keeps the card's own
    // bytes.
    const std::string shown = "citt\xC3\xA0.nc";
    // Written straight into the card folder, not through the manager.
    std::ofstream(rig.cardFolder() / cardName, std::ios::binary) << "G0 X1\r\n";
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    SdNode* node = rig.find(shown);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->entry()->lfn, cardName) << "the card keeps its own bytes";

    // The PC copy takes the shown name and keeps the card's contents.
    ASSERT_TRUE(rig.files.CopySelectedToTemp({node}, rig.tempDir()));
    EXPECT_EQ(readBytes(rig.tempFolder() / shown), readBytes(rig.cardFolder() / cardName));
    // The card still finds the entry by its name to remove it.
    ASSERT_TRUE(rig.files.DeleteSelectedFiles({node}));
    EXPECT_FALSE(fs::exists(rig.cardFolder() / cardName));
}

// Worked: 40000 bytes is 78 whole sectors of 512 plus 64 bytes, so they are written as 32 + 32 +
// 14 sectors and then 64 bytes. 20000 is 39 sectors plus 32 bytes, and 1024 is exactly 2 sectors;
// 700 goes as a single byte transfer. Reads take floor(size/512)+1 sectors: 79, 2, 3 and 40.
TEST_F(SdFiles, FilesGoInChunksOf32SectorsThenSectorsThenBytes) {
    struct Case {
        size_t size;
        // The expected transfer logs from the card port for writing and for reading.
        std::vector<std::string> written, read;
    } cases[] = {
        {40000, {"S32", "S32", "S14", "B64"}, {"R32", "R32", "R15"}},
        {700, {"B700"}, {"R2"}},
        {1024, {"S2"}, {"R3"}},
        {20000, {"S32", "S7", "B32"}, {"R32", "R8"}},
    };
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    for (const Case& c : cases) {
        // A separate name per size makes each case a new file on the card.
        const std::string name = "f" + std::to_string(c.size) + ".bin";
        const fs::path source = pcFile(name, c.size);
        // Cleared before each step, so only that step's transfers are compared.
        rig.cardPort.transfers.clear();
        ASSERT_TRUE(rig.files.CopyFileToDisk(source, rig.files.root()));
        EXPECT_EQ(rig.cardPort.transfers, c.written) << c.size;
        rig.cardPort.transfers.clear();
        ASSERT_TRUE(rig.files.ReadFileToPcFile(*rig.find(name), rig.tempFolder() / name));
        EXPECT_EQ(rig.cardPort.transfers, c.read) << c.size;
        EXPECT_EQ(readBytes(rig.tempFolder() / name), readBytes(source)) << c.size;
    }
}

TEST_F(SdFiles, ReplaceConfirmationsFollowTheOperatorsAnswers) {
    for (const char* name : {"a.nc", "b.nc", "c.nc"})
        writeBytes(rig.cardFolder() / name, bytePattern(100));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    const std::vector<fs::path> drop{pcFile("a.nc", 300, 2), pcFile("b.nc", 300, 3),
                                     pcFile("c.nc", 300, 4), pcFile("d.nc", 300, 5)};
    // Card files hold 100 bytes and PC files 300, so the size shows which one won.
    auto cardSize = [&](const char* name) { return fs::file_size(rig.cardFolder() / name); };

    // Yes replaces, No keeps, Cancel ends the drop there: d.nc never comes.
    ASSERT_FALSE(rig.files.CopyFilesToDisk(
        drop, rig.files.root(),
        answering({ReplaceAnswer::Yes, ReplaceAnswer::No, ReplaceAnswer::Cancel})));
    // d.nc is not on the card, so it would not be asked about; Cancel on c.nc stops the drop
    // before it is copied.
    EXPECT_EQ(asked, (std::vector<std::string>{"file a.nc", "file b.nc", "file c.nc"}));
    EXPECT_EQ(cardSize("a.nc"), 300u);
    EXPECT_EQ(cardSize("b.nc"), 100u);
    EXPECT_EQ(cardSize("c.nc"), 100u);
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "d.nc"));

    // Yes to all replaces every later file without asking again.
    asked.clear();
    // After YesToAll only a.nc is asked about; d.nc, now on the card, is replaced without a
    // question.
    ASSERT_TRUE(rig.files.CopyFilesToDisk(drop, rig.files.root(),
                                          answering({ReplaceAnswer::YesToAll})));
    EXPECT_EQ(asked, std::vector<std::string>{"file a.nc"});
    for (const char* name : {"b.nc", "c.nc", "d.nc"})
        EXPECT_EQ(readBytes(rig.cardFolder() / name), readBytes(rig.pcFolder() / name)) << name;

    // A folder answered Yes to all is merged, and so is the next one, unasked.
    writeBytes(rig.cardFolder() / "F1/old.nc", bytePattern(10));
    writeBytes(rig.cardFolder() / "F2/old.nc", bytePattern(10));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    pcFile("F1/new.nc", 20);
    pcFile("F1/old.nc", 30);
    pcFile("F2/new.nc", 20);
    asked.clear();
    // F1 is merged: its old.nc is replaced by the 30-byte PC file. F2 is merged without a
    // question, and its card-only old.nc stays.
    ASSERT_TRUE(rig.files.CopyFilesToDisk({rig.pcFolder() / "F1", rig.pcFolder() / "F2"},
                                          rig.files.root(), answering({ReplaceAnswer::YesToAll})));
    EXPECT_EQ(asked, std::vector<std::string>{"folder F1"});
    EXPECT_EQ(childTexts(rig.find("F1")), (std::vector<std::string>{"new.nc", "old.nc"}));
    EXPECT_EQ(fs::file_size(rig.cardFolder() / "F1/old.nc"), 30u);
    EXPECT_EQ(childTexts(rig.find("F2")), (std::vector<std::string>{"new.nc", "old.nc"}));
}

TEST_F(SdFiles, ADropWithANameTheCardCannotHoldWritesNothing) {
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    const fs::path good = pcFile("good.nc", 10);
    const fs::path bad = pcFile("Parts/bad:name.nc", 10);
    // The bad name sits inside the dropped folder, yet the whole drop is checked first: even
    // good.nc, listed first, is not written, and one message names the bad file.
    EXPECT_FALSE(rig.files.CopyFilesToDisk({good, rig.pcFolder() / "Parts"}, rig.files.root(),
                                           answering({})));
    const auto texts = rig.messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("bad:name.nc"), std::string::npos);
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "good.nc"));
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Parts"));
}

TEST_F(SdFiles, ADroppedFileNeverReplacesAFolderOfItsNameNorTheOtherWayRound) {
    writeBytes(rig.cardFolder() / "Jobs/keep.nc", bytePattern(10));
    writeBytes(rig.cardFolder() / "notes", bytePattern(10));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    // The PC file "Jobs" meets a card folder, and the PC folder "notes" (the parent of a.nc) meets
    // a card file. YesToAll does not help: no question is asked, and nothing is replaced.
    for (const fs::path& dropped : {pcFile("Jobs", 20), pcFile("Sub/notes/a.nc", 5).parent_path()}) {
        EXPECT_FALSE(rig.files.CopyFilesToDisk({dropped}, rig.files.root(),
                                               answering({ReplaceAnswer::YesToAll})));
        // Each loop sees exactly one message, so messageTexts gives only the messages since its
        // last call.
        const auto texts = rig.messageTexts();
        ASSERT_EQ(texts.size(), 1u) << dropped;
        EXPECT_EQ(texts[0], "An entry of that name already exists on the SD disk: " +
                                dropped.filename().string());
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(readBytes(rig.cardFolder() / "Jobs/keep.nc"), bytePattern(10));
    EXPECT_EQ(readBytes(rig.cardFolder() / "notes"), bytePattern(10));
}

TEST_F(SdFiles, NewFoldersAreCheckedAndDeletingRemovesEntriesWithTheirContents) {
    writeBytes(rig.cardFolder() / "Keep/a.nc", bytePattern(10));
    writeBytes(rig.cardFolder() / "Gone/Inner/b.nc", bytePattern(10));
    writeBytes(rig.cardFolder() / "gone.nc", bytePattern(10));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());

    // Blanks and the trailing dot are trimmed: "  Project data. " becomes "Project data", whose
    // short name is "PROJEC" followed by "~1".
    SdNode* made = rig.files.AddNewFolder("  Project data. ", *rig.find("Keep"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text(), "Project data");
    EXPECT_EQ(made->entry()->fn83, "PROJEC~1");
    EXPECT_TRUE(fs::is_directory(rig.cardFolder() / "Keep/Project data"));
    // With a file selected, the folder goes beside it.
    ASSERT_NE(rig.files.AddNewFolder("Beside", *rig.find("Keep/a.nc")), nullptr);
    EXPECT_TRUE(fs::is_directory(rig.cardFolder() / "Keep/Beside"));

    struct Refused {
        const char* name;
        const char* message;
    } refused[] = {{"what?", "The filename cannot contain"},
                   {" .x", "The file must have a name"},
                   {"project DATA", "The folder "}};
    for (const Refused& r : refused) {
        EXPECT_EQ(rig.files.AddNewFolder(r.name, *rig.find("Keep")), nullptr) << r.name;
        const auto texts = rig.messageTexts();
        ASSERT_EQ(texts.size(), 1u) << r.name;
        EXPECT_EQ(texts[0].rfind(r.message, 0), 0u) << texts[0];
    }

    // The selection holds a folder, a file inside it and another file; all go, and the tree is
    // updated without reading the card again.
    ASSERT_TRUE(rig.files.DeleteSelectedFiles(
        {rig.find("Gone"), rig.find("Gone/Inner/b.nc"), rig.find("gone.nc")}));
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Gone"));
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "gone.nc"));
    EXPECT_EQ(childTexts(&rig.files.root()), std::vector<std::string>{"Keep"});
    EXPECT_EQ(childTexts(rig.find("Keep")),
              (std::vector<std::string>{"Beside", "Project data", "a.nc"}));
}

TEST_F(SdFiles, ACardThatFailsMidCopyIsReportedAndLeavesThePcFilesIntact) {
    writeBytes(rig.cardFolder() / "onCard.nc", bytePattern(40000, 9));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    const fs::path source = pcFile("Parts/first.nc", 40000, 1);
    pcFile("Parts/second.nc", 500, 2);
    const auto sourceBytes = readBytes(source);

    // From now on the simulated card cuts writes short.
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = true; });
    EXPECT_FALSE(rig.files.CopyFilesToDisk({rig.pcFolder() / "Parts"}, rig.files.root(),
                                           answering({})));
    // A single message for the whole drop.
    EXPECT_EQ(rig.messageTexts(),
              std::vector<std::string>{"An error occurred while writing the file"});
    EXPECT_EQ(readBytes(source), sourceBytes);
    // No half file passes for the file on the card, and the copy stopped there.
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Parts/first.nc"));
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Parts/second.nc"));
    // Writes are allowed again before the read cases.
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = false; });

    // Out of the card: a PC file of that name keeps its contents when the
    // reading fails, by a CRC error or a board that stops answering.
    const fs::path target = rig.tempFolder() / "onCard.nc";
    // A 7-byte PC file already stands where the copy would go.
    writeBytes(target, bytePattern(7, 3));
    rig.board->withCard([](board::SdCard& c) { c.faults().crcErrorSector = 40; });
    EXPECT_FALSE(rig.files.ReadFileToPcFile(*rig.find("onCard.nc"), target));
    EXPECT_EQ(rig.messageTexts(), std::vector<std::string>{"CRC error"});
    // A failed read must leave those 7 bytes untouched.
    EXPECT_EQ(readBytes(target), bytePattern(7, 3));
    rig.board->withCard([](board::SdCard& c) {
        c.faults().crcErrorSector.reset();
        c.faults().noAnswer = true;
    });
    // With the board not answering, copying out fails with a message naming the file.
    EXPECT_FALSE(rig.files.CopySelectedToTemp({rig.find("onCard.nc")}, rig.tempDir()));
    EXPECT_EQ(rig.messageTexts(), std::vector<std::string>{"The file cannot be read: onCard.nc"});
    EXPECT_EQ(readBytes(target), bytePattern(7, 3));
    // Only onCard.nc is in the temp folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.tempFolder()), fs::directory_iterator()),
              1); // no partial file left beside it
}

// A program replaced on a card that fails the write: the card keeps its
// copy, whole, and nothing half written; a program too large to be written
// twice loses the card's copy, and the message says so.
TEST_F(SdFiles, AFailedReplaceKeepsTheCardsCopyOrSaysItIsGone) {
    writeBytes(rig.cardFolder() / "Work/job.spv", bytePattern(40000, 7));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    // The 60000-byte update is larger than the card's 40000-byte copy.
    const fs::path update = pcFile("job.spv", 60000, 8);
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = true; });
    // The failed replace keeps the card's 40000 bytes whole, and the tree shows only job.spv.
    EXPECT_FALSE(rig.files.CopyFileToDisk(update, *rig.find("Work")));
    EXPECT_EQ(rig.messageTexts(),
              std::vector<std::string>{"An error occurred while writing the file"});
    EXPECT_EQ(readBytes(rig.cardFolder() / "Work/job.spv"), bytePattern(40000, 7));
    EXPECT_EQ(childTexts(rig.find("Work")), std::vector<std::string>{"job.spv"});
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = false; });

    // The same replace on a card that takes it, by the menu and by a drop.
    EXPECT_TRUE(rig.files.CopyFileToDisk(update, *rig.find("Work")));
    // Replaced by the menu; the drop below is answered Yes and replaces it again with 500 bytes.
    EXPECT_EQ(readBytes(rig.cardFolder() / "Work/job.spv"), bytePattern(60000, 8));
    const fs::path dropped = pcFile("Drop/job.spv", 500, 9);
    EXPECT_TRUE(rig.files.CopyFilesToDisk({dropped}, *rig.find("Work"),
                                          answering({ReplaceAnswer::Yes})));
    EXPECT_EQ(readBytes(rig.cardFolder() / "Work/job.spv"), bytePattern(500, 9));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());
    EXPECT_EQ(childTexts(rig.find("Work")), std::vector<std::string>{"job.spv"})
        << "no copy under another name is left";

    // One byte over kWholeBeforeReplaceBytes. When this write fails, the card's copy is lost, a
    // second message says so, and no job.spv is left.
    const fs::path large = pcFile("job.spv", kWholeBeforeReplaceBytes + 1, 10);
    rig.board->withCard([](board::SdCard& c) { c.faults().shortWrite = true; });
    EXPECT_FALSE(rig.files.CopyFileToDisk(large, *rig.find("Work")));
    EXPECT_EQ(rig.messageTexts(),
              (std::vector<std::string>{"An error occurred while writing the file",
                                        "The earlier copy on the SD disk is gone: job.spv"}));
    EXPECT_FALSE(fs::exists(rig.cardFolder() / "Work/job.spv"));
}

TEST_F(SdFiles, ACardThatIsNotReadyLeavesAnEmptyTreeWithTheFailedPicture) {
    // A rig of its own whose card is not ready: the read fails, the root stays empty and gets the
    // failed picture, and the log says so.
    SdCardRig noCard("0049", false);
    ASSERT_TRUE(noCard.opened);
    EXPECT_FALSE(noCard.files.GetDiskDirStruct());
    EXPECT_TRUE(noCard.files.root().children().empty());
    EXPECT_EQ(noCard.files.rootImageIndex(), kSdImageRootFailed);
    EXPECT_EQ(logTexts(noCard.log).back(), "Flash disk stucture read failed.");
}

TEST_F(SdFiles, AProgramCutShortOnTheCardIsNotStarted) {
    // A save on the card that stopped half way: whole blocks, no end mark
    // after the two 30-byte moves; or only the block with the format mark.
    std::vector<uint8_t> program = twoMoveSdProgram();
    // Offset 512+60 is the end mark after the two 30-byte moves in the second block. The ASSERT
    // stops the test if that layout changes, rather than clearing some other byte.
    ASSERT_EQ(program[512 + 60], SdProgramWriter::kEndOfProgram);
    program[512 + 60] = 0;
    std::vector<uint8_t> noRecords = twoMoveSdProgram();
    // One block only: just the format mark and no records.
    noRecords.resize(SdProgramWriter::kBlockSize);
    for (const auto& [name, bytes] : {std::pair{"cut.spv", program}, std::pair{"mark.spv", noRecords}}) {
        SCOPED_TRACE(name);
        writeBytes(rig.cardFolder() / "Sparvel/Work" / name, bytes);
        ASSERT_TRUE(rig.files.GetDiskDirStruct());
        // The board is running, so a start would reach it; it must stay idle. stopRunning ends
        // each pass so the next case starts clean.
        rig.board->startRunning(realClock(), 10);
        EXPECT_FALSE(rig.files.StartFromSD(*rig.find(std::string("Sparvel/Work/") + name)));
        EXPECT_EQ(rig.messageTexts().back(),
                  std::string("The program on the SD disk is incomplete and cannot be started: ") + name);
        MVCInfo info{};
        ASSERT_TRUE(MVGetPosition(&info));
        EXPECT_EQ(info.MStatus, csIdle) << "the board runs nothing";
        rig.board->stopRunning();
    }
}

TEST_F(SdFiles, AProgramOnTheCardIsStartedByItsShortNameAndRunsToItsEnd) {
    writeBytes(rig.cardFolder() / "Sparvel/Work/Two moves.spv", twoMoveSdProgram());
    // readme.spv passes the check by its place but holds 100 bytes of pattern, so its content
    // check refuses it before the board is asked.
    writeBytes(rig.cardFolder() / "Sparvel/Work/readme.spv", bytePattern(100));
    ASSERT_TRUE(rig.files.GetDiskDirStruct());

    // A file that is no program never reaches the board, and the refusal is shown.
    EXPECT_FALSE(rig.files.StartFromSD(*rig.find("Sparvel/Work/readme.spv")));
    EXPECT_EQ(rig.messageTexts(),
              std::vector<std::string>{
                  "The program on the SD disk is incomplete and cannot be started: readme.spv"});
    // The folder is refused too, with one message of its own.
    EXPECT_FALSE(rig.files.StartFromSD(*rig.find("Sparvel/Work")));
    EXPECT_EQ(rig.messageTexts().size(), 1u);

    rig.board->startRunning(realClock(), 10);
    const SdNode* program = rig.find("Sparvel/Work/Two moves.spv");
    ASSERT_TRUE(SdFileManager::IsRunFileSD(program));
    // On failure, the first message is printed.
    ASSERT_TRUE(rig.files.StartFromSD(*program)) << rig.messageTexts().front();
    MVCInfo info{};
    ASSERT_TRUE(MVGetPosition(&info));
    // The board runs from the card right after the start; once it becomes idle, the two moves end
    // at x -200, y 100.
    EXPECT_EQ(info.MStatus, csExecuteSD);
    ASSERT_TRUE(boardBecomesIdle(info));
    EXPECT_EQ(info.Position.x, -200);
    EXPECT_EQ(info.Position.y, 100);
}

} // namespace
