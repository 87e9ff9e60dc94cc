// Compiled (not run) by CTest: the good case must compile and each bad one must not.
#include "support/CInStream.h"

int32_t readFields(CInStream& in) {
    char word[8];
    int32_t number = 0;
    float real = 0.0f;
#if defined(SCAN_CASE_NO_WIDTH)
    return in.scanf("%s %d", word, &number);
#elif defined(SCAN_CASE_NO_WIDTH_SET)
    return in.scanf("\"%[^\"]\"", word);
#elif defined(SCAN_CASE_WRONG_TYPE)
    return in.scanf("%7s %d", word, &real);
#elif defined(SCAN_CASE_RUNTIME_FORMAT)
    const char* const format = "%7s";
    return in.scanf(format, word);
#else
    return in.scanf("%7s %d %f", word, &number, &real);
#endif
}
