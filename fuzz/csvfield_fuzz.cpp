// Fuzz target: taking one field out of a separated line. The input chooses the field index,
// the separator and the quote character, then gives the line.
//
// Beyond not crashing, it checks that a field is never longer than the limit or the line,
// and never starts or ends with a blank.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "support/csvfield.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::KeepLogSmall();
    FuzzedDataProvider input(data, size);
    int index = input.ConsumeIntegralInRange<int>(-2, 40);
    char separator = input.ConsumeIntegral<char>();
    char quote = input.ConsumeIntegral<char>();
    std::string line = input.ConsumeRemainingBytesAsString();
    std::string field = GetCsvField(line, index, separator, quote);
    if (field.size() > kMaxCsvFieldLength || field.size() > line.size()) std::abort();
    if (!field.empty() && (field.front() == ' ' || field.back() == ' ')) std::abort();
    return 0;
}
