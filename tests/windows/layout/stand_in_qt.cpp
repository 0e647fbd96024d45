// Stands in for Qt's DLLs: the module cannot load unless Windows finds this.
extern "C" __declspec(dllexport) int stand_in_qt_answer()
{
    return 42;
}
