// kv_record_saver: adds and deletes a record in a loop until it is killed; the record store test kills it.
#include <string>

#include "records/RecordStore.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    RecordStore store(argv[1]);
    store.LoadRecords();
    for (;;) {
        store.AddRecord(333.0f);
        store.DeleteRecord(L"333.0");
    }
}
