// A stand-in companion language library for tests: LangReadIni answers "lib:" + key, and a text longer
// than the buffer for the key "Long"; every call is counted in calls().
#include <cstring>
#include <string>

namespace {
int g_calls = 0;
std::u16string g_languageId;
} // namespace

extern "C" {
__attribute__((visibility("default"))) void LangInit() {
    ++g_calls;
}
__attribute__((visibility("default"))) void LangUnInit() {
    ++g_calls;
}
__attribute__((visibility("default"))) void LangSetLanguageID(const char16_t* id) {
    g_languageId = id;
}
__attribute__((visibility("default"))) void LangReadIni(const char16_t*, const char16_t*, char16_t* key,
                                                        char16_t* out, int size) {
    ++g_calls;
    std::u16string text = u"lib:" + std::u16string(key);
    if (text == u"lib:Long") text = std::u16string(400, u'x');
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size));
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    if (n < static_cast<size_t>(size)) out[n] = 0;
}
__attribute__((visibility("default"))) int FakeCalls() {
    return g_calls;
}
}
