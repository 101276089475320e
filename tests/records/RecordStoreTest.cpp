// RecordStore: the exact bytes of "RecordList.xml" after each change, matching by "%.1f" text, and the failures
// that must never cost the user a good file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "records/RecordStore.h"
#include "records/xml/XmlPlatform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own empty folder under the temp directory; every RecordStore in
// these tests is pointed at it, so the program folder itself is not used except where a test asks
// for it.
class RecordStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // Two random numbers in the name keep repeated or parallel runs from sharing a folder;
        // create_directories leaves an existing folder as it is.
        folder = fs::temp_directory_path() / ("kv-records-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The write limit is process-wide state of xmlplatform, so it is cleared here even when a
        // test stopped before clearing it; otherwise every later test would see failing writes.
        xmlplatform::SetWriteLimitForTesting(0);
        std::error_code ignored;
        // Owner rights are added back first because a test may leave the file read-only, which
        // could stop remove_all; errors go to `ignored` so teardown never throws.
        fs::permissions(file(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
    fs::path file() const { return folder / "RecordList.xml"; }
    std::wstring Folder() const { return folder.wstring(); }
    // Binary mode puts the bytes in the file exactly as given, so the CR LF and lone LF in the
    // expected strings are not converted on Windows.
    void Write(const std::string& bytes) const {
        std::ofstream out(file(), std::ios::binary);
        out << bytes;
    }
    std::string Read() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts every entry in the folder; a count of 1 shows that no temporary or spare file was
    // left beside RecordList.xml.
    size_t FileCount() const { return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())); }

    fs::path folder;
};

// One item as AddRecord writes it: CR LF inside the item, while the LF that goes before it belongs
// to the list text.
const char kItem100[] = "<ITEM>\r\n<BCLK>100.0</BCLK>\r\n</ITEM>";
const char kItem101[] = "<ITEM>\r\n<BCLK>101.0</BCLK>\r\n</ITEM>";

// Each add puts an LF and an item just before the closing tag, and each delete cuts out only the
// item and leaves its LF behind, so blank lines build up: after two deletes and an add the list
// text starts with three LFs.
TEST_F(RecordStoreTest, AddAddDeleteGivesTheExactFile) {
    RecordStore store(Folder());
    EXPECT_FALSE(store.LoadRecords());  // missing: an empty list
    ASSERT_TRUE(store.AddRecord(100.0f));
    EXPECT_EQ(Read(), std::string("<RECORDLIST>\n") + kItem100 + "</RECORDLIST>\r\n");
    ASSERT_TRUE(store.AddRecord(101.0f));
    EXPECT_EQ(Read(), std::string("<RECORDLIST>\n") + kItem100 + "\n" + kItem101 + "</RECORDLIST>\r\n");
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{100.0f, 101.0f}));
    ASSERT_TRUE(store.DeleteRecord(L"100.0"));
    EXPECT_EQ(Read(), std::string("<RECORDLIST>\n\n") + kItem101 + "</RECORDLIST>\r\n");
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{101.0f}));
    // The text "101" has no ".0" yet still deletes the stored 101.0, so DeleteRecord does not
    // compare its argument as given.
    ASSERT_TRUE(store.DeleteRecord(L"101"));
    EXPECT_EQ(Read(), "<RECORDLIST>\n\n</RECORDLIST>\r\n");
    EXPECT_FALSE(store.DeleteRecord(L"101.0"));  // nothing matches: the file is not touched
    ASSERT_TRUE(store.AddRecord(102.0f));
    EXPECT_EQ(Read(), "<RECORDLIST>\n\n\n<ITEM>\r\n<BCLK>102.0</BCLK>\r\n</ITEM></RECORDLIST>\r\n");
    // Only RecordList.xml is left after five saves.
    EXPECT_EQ(FileCount(), 1u);

    // A second store on the same folder sees exactly what the first one saved, so the records live
    // in the file and not only in memory.
    RecordStore again(Folder());
    EXPECT_TRUE(again.LoadRecords());
    EXPECT_EQ(again.GetRecords(), (std::vector<OverclockRecord>{102.0f}));
}

// Adding to a missing file and then deleting the only record leaves just the LF that came with the
// item before the closing tag.
TEST_F(RecordStoreTest, DeletingTheOnlyRecord) {
    RecordStore store(Folder());
    store.LoadRecords();
    ASSERT_TRUE(store.AddRecord(100.0f));
    ASSERT_TRUE(store.DeleteRecord(L"100.0"));
    EXPECT_EQ(Read(), "<RECORDLIST>\n</RECORDLIST>\r\n");
    // A file that exists but holds no records loads as false, the same answer as a missing file.
    EXPECT_FALSE(store.LoadRecords());
    EXPECT_TRUE(store.GetRecords().empty());
}

TEST_F(RecordStoreTest, FindMatchesTheFormattedText) {
    Write(std::string("<RECORDLIST>\n") + kItem100 + "</RECORDLIST>\r\n");
    RecordStore store(Folder());
    ASSERT_TRUE(store.LoadRecords());
    // Each pair is a value and its expected FindRecord result: 99.96 and 100.04 print as "100.0"
    // with one decimal and match the stored item, while 100.06 prints as "100.1" and 99.9 as
    // "99.9", and neither matches.
    const std::pair<float, int> cases[] = {{99.96f, 2}, {100.04f, 2}, {100.0f, 2}, {100.06f, 0}, {99.9f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(store.FindRecord(c.first), c.second) << c.first;
    // One decimal, returned as UTF-16 text: 133.33 becomes "133.3".
    EXPECT_EQ(RecordStore::FormatRecord(133.33f), u"133.3");
}

// The file mixes a comment, a foreign element, an ITEM without BCLK, an ITEM with two BCLKs and
// one whose text has spaces around it; loading must read past all of them.
TEST_F(RecordStoreTest, ReadsPastCommentsForeignElementsAndOddItems) {
    Write(
        "<RECORDLIST>\n<ITEM><BCLK>99.0</BCLK></ITEM><!-- kept --><OTHER><BCLK>5.0</BCLK></OTHER>"
        "<ITEM><NOTE/></ITEM>\n<ITEM><BCLK>100.0</BCLK><BCLK>7.0</BCLK></ITEM>"
        "<ITEM><BCLK> 100.0 </BCLK></ITEM><ITEM><BCLK>100.0</BCLK></ITEM></RECORDLIST>");
    RecordStore store(Folder());
    ASSERT_TRUE(store.LoadRecords());
    // The ITEM without BCLK is skipped; only the first BCLK counts; « 100.0 » reads as 100.
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{99.0f, 100.0f, 100.0f, 100.0f}));
    // 5.0 sits inside OTHER and 7.0 is the second BCLK of an item, so neither value is a record.
    EXPECT_EQ(store.FindRecord(5.0f), 0);
    EXPECT_EQ(store.FindRecord(7.0f), 0);
    EXPECT_EQ(store.FindRecord(100.0f), 2);
    // Of the duplicates only the first goes; « 100.0 » never matches.
    ASSERT_TRUE(store.DeleteRecord(L"100.0"));
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{99.0f, 100.0f, 100.0f}));
    // Only the deleted ITEM's own bytes are cut out; the comment, OTHER, the NOTE item and the LF
    // between items stay, and no closing CR LF is added because the file had none.
    EXPECT_EQ(Read(),
              "<RECORDLIST>\n<ITEM><BCLK>99.0</BCLK></ITEM><!-- kept --><OTHER><BCLK>5.0</BCLK></OTHER>"
              "<ITEM><NOTE/></ITEM>\n<ITEM><BCLK> 100.0 </BCLK></ITEM><ITEM><BCLK>100.0</BCLK></ITEM>"
              "</RECORDLIST>");
    // The second delete passes over the spaced item and removes the last one; the spaced 100 is
    // then the only 100 left, so the third delete finds nothing while two records remain.
    ASSERT_TRUE(store.DeleteRecord(L"100.0"));
    EXPECT_FALSE(store.DeleteRecord(L"100.0"));
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{99.0f, 100.0f}));
}

// A root with no children loads like a missing file (false, empty list), yet the add below edits
// that root rather than writing a new file.
TEST_F(RecordStoreTest, AnEmptyListLoadsAsFalse) {
    Write("<RECORDLIST></RECORDLIST>");
    RecordStore store(Folder());
    EXPECT_FALSE(store.LoadRecords());
    EXPECT_TRUE(store.GetRecords().empty());
    ASSERT_TRUE(store.AddRecord(100.0f));  // empty content: CR LF before the new LF
    EXPECT_EQ(Read(), std::string("<RECORDLIST>\r\n\n") + kItem100 + "</RECORDLIST>");
}

// Each case writes a file, adds 100.0 and compares the bytes: a leading mark and an XML
// declaration stay in front of the list.
TEST_F(RecordStoreTest, MarksAndEncodingsOfTheFileAreKept) {
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"\xEF\xBB\xBF<RECORDLIST>\n</RECORDLIST>\r\n",
         std::string("\xEF\xBB\xBF<RECORDLIST>\n\n") + kItem100 + "</RECORDLIST>\r\n"},
        // An empty file is empty text: it gets its RECORDLIST.
        {"", std::string("<RECORDLIST>\n") + kItem100 + "</RECORDLIST>\r\n"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n",
         std::string("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<RECORDLIST>\n") + kItem100 +
             "</RECORDLIST>\r\n"},
    };
    // A new store for each case loads only the file just written.
    for (const Case& c : cases) {
        Write(c.before);
        RecordStore store(Folder());
        store.LoadRecords();
        ASSERT_TRUE(store.AddRecord(100.0f));
        EXPECT_EQ(Read(), c.after);
        EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{100.0f}));
    }
    // UTF-16LE with its mark, written again as UTF-16LE with FF FE.
    const std::u16string before = u"<RECORDLIST>\n</RECORDLIST>\r\n";
    // Builds UTF-16LE by hand: the two-byte mark, then each character as its low byte and a zero
    // byte, which holds only because every character here is below 0x80.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : before)
        bytes += char(c), bytes += '\0';
    Write(bytes);
    RecordStore store(Folder());
    store.LoadRecords();
    ASSERT_TRUE(store.AddRecord(100.0f));
    const std::string after = Read();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    // Decodes the saved bytes in pairs, low byte first, after the two mark bytes; an odd trailing
    // byte would be dropped.
    for (size_t i = 2; i + 1 < after.size(); i += 2)
        text += char16_t(uint8_t(after[i]) | (uint8_t(after[i + 1]) << 8));
    EXPECT_EQ(text, u"<RECORDLIST>\n\n<ITEM>\r\n<BCLK>100.0</BCLK>\r\n</ITEM></RECORDLIST>\r\n");
}

// For every file the XML layer refuses, a failed add and a failed delete must leave its bytes as
// they were and no extra file in the folder.
TEST_F(RecordStoreTest, NeverMakesAGoodFileBad) {
    const char* const refused[] = {
        "<RECORDLIST>\n<ITEM><BCLK>1.0</BCLK></ITEM>",                // unended
        "<RECORDLIST/><OTHER/>",                                      // a second root
        "<OTHER/>",                                                   // another root name
        "<RECORDLIST><ITEM><BCLK>1.0</BCLK></ITEM><1></RECORDLIST>",  // a syntax error
        "text < more",
    };
    // The result of LoadRecords is not checked here; only the edits' failure and the unchanged
    // bytes matter.
    for (const char* bytes : refused) {
        Write(bytes);
        RecordStore store(Folder());
        store.LoadRecords();
        EXPECT_FALSE(store.AddRecord(100.0f)) << bytes;
        EXPECT_FALSE(store.DeleteRecord(L"1.0")) << bytes;
        EXPECT_EQ(Read(), bytes);
        EXPECT_EQ(FileCount(), 1u);
    }
}

// An edit on a store that was never loaded reads the file first: it adds to or deletes from what the file holds
// and never replaces it with a list of its own.
TEST_F(RecordStoreTest, AnEditBeforeLoadingStartsFromTheFile) {
    {
        RecordStore store(Folder());  // no file yet
        // With no load and no file, the add creates the file holding just this record.
        ASSERT_TRUE(store.AddRecord(100.0f));
        EXPECT_EQ(Read(), std::string("<RECORDLIST>\n") + kItem100 + "</RECORDLIST>\r\n");
    }
    {
        RecordStore store(Folder());
        // This store does not load either; the final load shows that 100.0 from the file was kept
        // when 101.0 was added.
        ASSERT_TRUE(store.AddRecord(101.0f));
    }
    {
        RecordStore store(Folder());
        // A delete without a load also works on the file's records, leaving only 101.0.
        ASSERT_TRUE(store.DeleteRecord(L"100.0"));
    }
    RecordStore store(Folder());
    ASSERT_TRUE(store.LoadRecords());
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{101.0f}));
    const std::string before = Read();
    // NaN and infinity are refused and the file keeps its bytes.
    EXPECT_FALSE(store.AddRecord(std::nanf("")));
    EXPECT_FALSE(store.AddRecord(INFINITY));
    EXPECT_EQ(Read(), before);
}

TEST_F(RecordStoreTest, AFailedWriteIsReportedAndLosesNothing) {
    Write(std::string("<RECORDLIST>\n") + kItem100 + "</RECORDLIST>\r\n");
    const std::string before = Read();
    RecordStore store(Folder());
    ASSERT_TRUE(store.LoadRecords());
    xmlplatform::SetWriteLimitForTesting(20);  // the disk fills up after 20 bytes
    // With writes cut short both edits fail; the check below shows that no partial file replaced
    // the good one and no temporary file stayed.
    EXPECT_FALSE(store.AddRecord(101.0f));
    EXPECT_FALSE(store.DeleteRecord(L"100.0"));
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(FileCount(), 1u);
    // A failed save leaves the in-memory list unchanged, so it still matches the file.
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{100.0f}));
    xmlplatform::SetWriteLimitForTesting(0);
    // Once the limit is cleared the same store saves again, adding after the record it kept.
    EXPECT_TRUE(store.AddRecord(101.0f));
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{100.0f, 101.0f}));
}

// ParseRecord reads like atof: leading white space is skipped, reading stops at the first
// character that does not fit, an exponent with no digits is dropped, and text with no number
// gives 0, as "0x10" stops after its "0".
TEST(RecordStoreText, AtofStyleReading) {
    const std::pair<const char16_t*, float> cases[] = {
        {u"100.0", 100.0f},   {u"  120", 120.0f}, {u"\t-3.5x", -3.5f}, {u".5", 0.5f}, {u"1e2", 100.0f},
        {u"1e", 1.0f},        {u"1e+", 1.0f},     {u"abc", 0.0f},      {u"", 0.0f},   {u"+", 0.0f},
        {u"133.33", 133.33f}, {u"1.2.3", 1.2f},   {u"0x10", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordStore::ParseRecord(c.first), c.second);
}

#ifdef _WIN32

// The default constructor uses the executable's folder; the expected path cuts the module name at
// its last backslash.
TEST_F(RecordStoreTest, TheFileSitsInTheProgramFolder) {
    RecordStore store;
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folderOfExe(exe, n);
    folderOfExe.resize(folderOfExe.find_last_of(L'\\'));
    EXPECT_EQ(store.GetPath(), folderOfExe + L"\\RecordList.xml");
}

TEST_F(RecordStoreTest, AnUnreadableFileIsNotAnEmptyList) {
    Write(std::string("<RECORDLIST>\n") + kItem100 + "</RECORDLIST>\r\n");
    const std::string before = Read();
    // Share mode 0 keeps this handle exclusive, so the store cannot open the file while it is
    // held.
    HANDLE lock = CreateFileW(file().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    RecordStore store(Folder());
    EXPECT_FALSE(store.LoadRecords());
    // After a failed load the add fails too, instead of starting a new file over the records.
    EXPECT_FALSE(store.AddRecord(101.0f));
    CloseHandle(lock);
    EXPECT_EQ(Read(), before);
    // Read-only: the list loads, but a change cannot be written and says so.
    ASSERT_TRUE(SetFileAttributesW(file().wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(store.LoadRecords());
    EXPECT_FALSE(store.AddRecord(101.0f));
    EXPECT_EQ(store.GetRecords(), (std::vector<OverclockRecord>{100.0f}));
    // Normal attributes come back before the bytes are compared and before TearDown removes the
    // folder.
    SetFileAttributesW(file().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Read(), before);
}

// A process that adds and deletes records in a loop is killed at random moments: the file is always either the
// old or the new one, whole (never cut short, never missing).
// Temporary files left by saves of processes that have ended are removed by the next save; anything else stays.
TEST_F(RecordStoreTest, ASaveRemovesTheLeftoversOfEndedSaves) {
    // This process's id in hex, the form the temporary names below use, so the first kept file
    // looks like a save that is still running.
    wchar_t own[16];
    wsprintfW(own, L"%lx", GetCurrentProcessId());
    const std::wstring ended = L"RecordList.xml.ffffff01-3.tmp";  // never a process id: not a multiple of 4
    // Kept names: one of this live process, one with no id and number, one whose number is not
    // digits, and one belonging to another file.
    const std::wstring kept[] = {L"RecordList.xml." + std::wstring(own) + L"-7.tmp", L"RecordList.xml.notes.tmp",
                                 L"RecordList.xml.ffffff01-x.tmp", L"Other.xml.ffffff01-0.tmp"};
    for (const std::wstring& name : kept)
        std::ofstream(folder / name) << "x";
    std::ofstream(folder / ended) << "x";
    RecordStore store(Folder());
    store.LoadRecords();
    ASSERT_TRUE(store.AddRecord(100.0f));
    EXPECT_FALSE(fs::exists(folder / ended));
    for (const std::wstring& name : kept)
        EXPECT_TRUE(fs::exists(folder / name)) << fs::path(name).string();
    // The ended leftover is gone, while RecordList.xml and the four kept files remain.
    EXPECT_EQ(FileCount(), 1 + std::size(kept));
}

// A 20000-item file makes each save long enough for a kill to land during the write.
TEST_F(RecordStoreTest, AKillWhileSavingLeavesAWholeFile) {
    std::string bytes = "<RECORDLIST>";
    // Values run through 100.0 to 149.0 and never 333.0, so the helper's deletes only ever hit the
    // record it added.
    for (int i = 0; i < 20000; ++i)
        bytes += "\n<ITEM>\r\n<BCLK>" + std::to_string(100 + i % 50) + ".0</BCLK>\r\n</ITEM>";
    bytes += "</RECORDLIST>\r\n";
    Write(bytes);
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring helper(exe, n);
    // The helper program is taken from the folder of this test program.
    helper.resize(helper.find_last_of(L'\\') + 1);
    helper += L"kv_record_saver.exe";
    std::mt19937 random(12345);
    // Record count before the first round: the 20000 items written above.
    size_t previous = 20000;
    for (int round = 0; round < 6; ++round) {
        std::wstring command = L"\"" + helper + L"\" \"" + Folder() + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(
            CreateProcessW(helper.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        // The kill comes 150 to 549 ms after the start; the fixed seed gives the same waits on
        // every run.
        Sleep(150 + random() % 400);
        TerminateProcess(pi.hProcess, 9);
        // Waiting for the process to end closes its handles on the file before it is loaded.
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        RecordStore store(Folder());
        ASSERT_TRUE(store.LoadRecords()) << "round " << round;
        // The helper adds 333.0 and deletes the first 333.0: each round ends with the old or the new list.
        const size_t count = store.GetRecords().size();
        // The helper adds one 333.0 and deletes it again, so the count is either the previous one
        // or one more; a cut file would already have failed the load.
        EXPECT_TRUE(count == previous || count == previous + 1) << count << " after " << previous;
        previous = count;
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(file().wstring()));
        // Loading and setting the text again checks that the XML layer also reads the file as one
        // whole document.
        EXPECT_TRUE(doc.SetDocText(doc.GetDocText()));
    }
}

#endif

}  // namespace
