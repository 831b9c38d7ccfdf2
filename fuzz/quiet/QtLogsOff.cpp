// Linked into the fuzz targets of the application's code: the parsers log each input they refuse,
// and a fuzzer feeds them little else, so the run would spend its time writing warnings. Every
// logging category is switched off before the first input; a broken check still aborts loudly.
#include <QLoggingCategory>

namespace {

const bool g_logsOff = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return true;
}();

} // namespace
