// A library that another test library imports.
extern "C" __declspec(dllexport) int KvDepInner() {
    return 42;
}
