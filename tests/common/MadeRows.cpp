// Rows of the game data made once and written into a test folder.
#include "MadeRows.h"

#include "TestFolder.h"

SMadeRows makeRowsInto(const TestFolder& folder, const std::vector<SFixedName>& rows, const SGenOptions& options) {
    SMadeRows made;
    for (const SFixedName& row : rows) {
        std::string error;
        std::vector<SGeneratedFile> files = makeFixedName(row, options, error);
        for (const SGeneratedFile& file : files) {
            folder.write(file.path, file.bytes);
        }
        made.files[row.name] = std::move(files);
        made.errors[row.name] = error;
    }
    return made;
}
