// RecordStore: the saved base clocks ("RecordList.xml" in the program's folder), kept through one XmlDocument.
#pragma once

#include <string>
#include <vector>

#include "records/xml/XmlDocument.h"

// One saved base clock in MHz; stored and compared as its "%.1f" text.
using OverclockRecord = float;

class RecordStore {
  public:
    // The record file in the folder of the running program.
    RecordStore();
    // The record file in another folder (without a trailing separator).
    explicit RecordStore(const std::wstring& folder);
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Reads the file; true when at least one record was read. A missing file starts an empty list.
    bool LoadRecords();
    // Appends a record and saves; false when nothing was written (the list then still mirrors the file).
    bool AddRecord(float value);
    // Removes the first record whose text equals the value of `text` formatted with "%.1f", and saves; false when
    // none matched or the file was not written.
    bool DeleteRecord(const std::wstring& text);
    // 2 when a record's text equals the value formatted with "%.1f", else 0.
    int FindRecord(float value);
    std::vector<OverclockRecord> GetRecords() const { return records; }
    const std::wstring& GetPath() const { return path; }

    // "%.1f" of a value, and the atof-style reading of a text (leading white space skipped, the longest number
    // prefix read, 0 when there is none).
    static std::u16string FormatRecord(float value);
    static float ParseRecord(std::u16string_view text);

  private:
    enum class FileState { NotLoaded, Missing, Loaded, Unreadable };

    bool MayWrite();
    bool FindItem(const std::u16string& valueText);
    bool Save();

    XmlDocument document;
    bool loaded = false;
    std::vector<OverclockRecord> records;
    std::wstring path;
    FileState fileState = FileState::NotLoaded;
};
