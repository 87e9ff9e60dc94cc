// Compiled (not run) by CTest: the good case must compile and each bad one must fail to compile
// for its own reason. Every case is the good call with one fault put in.
#include "support/CInStream.h"

int32_t readFields(CInStream& in) {
    char word[8];
    int32_t number = 0;
    float real = 0.0f;
    char quoted[16];
#if defined(SCAN_CASE_NO_WIDTH)
    return in.scanf("%s %d %f \"%15[^\"]\"", word, &number, &real, quoted);
#elif defined(SCAN_CASE_NO_WIDTH_SET)
    return in.scanf("%7s %d %f \"%[^\"]\"", word, &number, &real, quoted);
#elif defined(SCAN_CASE_WRONG_TYPE)
    return in.scanf("%7s %d %f \"%15[^\"]\"", word, &real, &real, quoted);
#elif defined(SCAN_CASE_MISSING_ARGUMENT)
    return in.scanf("%7s %d %f \"%15[^\"]\"", word, &number, &real);
#elif defined(SCAN_CASE_RUNTIME_FORMAT)
    const char* const format = "%7s %d %f \"%15[^\"]\"";
    return in.scanf(format, word, &number, &real, quoted);
#else
    return in.scanf("%7s %d %f \"%15[^\"]\"", word, &number, &real, quoted);
#endif
}
