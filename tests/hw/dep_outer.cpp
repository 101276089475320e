// A test library that cannot load without kv_dep_inner.dll.
extern "C" __declspec(dllimport) int KvDepInner();

extern "C" __declspec(dllexport) int KvDepOuter() {
    return KvDepInner() + 1;
}
