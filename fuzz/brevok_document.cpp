// A Brevok document (".bvk") opened by a document whose score object is the
// score server's own, in this process.
#include "automation/ref.h"
#include "brevokic.h"
#include "framework/archive_exception.h"
#include "framework/file_exception.h"
#include "score.h"
#include "support/input_file.h"
#include "support/quiet_ui.h"

#include <new>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::answerUiQuietly();
    const std::string path = fuzz::writeInputFile("input.bvk", data, size);
    const auto score = automation::Ref<palvero::CScore>::share(new palvero::CScore);
    const auto document = automation::Ref<brevok::CBrevokic>::share(
        new brevok::CBrevokic(automation::Ref<automation::Dispatch>::share(score.get())));
    // Failures while reading leave the member; its automation caller gets them
    // as a failed call.
    try {
        document->fileOpen(path);
    } catch (const framework::ArchiveException&) {
    } catch (const framework::FileException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
