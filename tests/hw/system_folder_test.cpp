// The board library is also taken from the system folder, where a board's driver package may have installed it,
// when the program's folder has none. Runs alone: while the copy is in the system folder every program of the
// prefix would find it.
#include "framework/ProgramFolder.h"
#include "hw/LibraryLoad.h"
#include "tests/hw/ProbeFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Puts the simulated board library into the system folder and takes it out again, with the files it writes there.
class SystemCopy {
  public:
    SystemCopy() : m_dll(SystemFolderFile(L"ZEB.dll")), m_log(SystemFolderFile(L"simhw-calls.log")) {
        Remove();
        m_copied = !m_dll.empty() && ::CopyFileW((ProgramFolder() + L"\\ZEB.dll").c_str(), m_dll.c_str(), TRUE);
    }
    ~SystemCopy() { Remove(); }
    SystemCopy(const SystemCopy&) = delete;
    SystemCopy& operator=(const SystemCopy&) = delete;
    bool Copied() const { return m_copied; }

  private:
    void Remove() const {
        ::DeleteFileW(m_dll.c_str());
        ::DeleteFileW(m_log.c_str());
    }
    std::wstring m_dll;
    std::wstring m_log;
    bool m_copied = false;
};

TEST(SystemFolderTest, TheBoardLibraryComesFromTheSystemFolderWhenTheProgramHasNone) {
    {
        ProbeFolder folder(L"", Libraries::CpuidOnly);
        ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("s.manuf"), "-1");  // no board library anywhere
    }
    SystemCopy copy;
    ASSERT_TRUE(copy.Copied());
    {
        ProbeFolder folder(L"", Libraries::CpuidOnly);
        ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("s.manuf"), "1");
        EXPECT_EQ(run.Number("s.defbclk"), 100.0f);
    }
}

}  // namespace
