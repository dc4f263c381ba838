#include "support/score_import.h"

#include "automation/ref.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

#include <new>

namespace morvane::fuzz {

void importIntoNewScore(std::string_view name, const std::uint8_t* data, std::size_t size,
                        ScoreImport import)
{
    answerUiQuietly();
    const std::string path = writeInputFile(name, data, size);
    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    try {
        (score.get()->*import)(path);
    } catch (const std::bad_alloc&) {
        // A count that the memory guard refuses: the automation caller is
        // told "Insufficient memory to perform operation."
    }
}

} // namespace morvane::fuzz
