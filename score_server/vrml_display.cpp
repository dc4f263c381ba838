/*
 * Saves the score's VRML scene under a wait cursor. The inner block ends that cursor before the
 * shell is asked to open the file.
 */
#include "vrml_display.h"

#include "application_title.h"
#include "framework/file_save.h"
#include "framework/ui_services.h"
#include "model/vrml_scene.h"

namespace morvane::palvero {

std::int32_t displayVrmlScene(CScore& score)
{
    {
        const framework::WaitCursor wait;
        framework::saveWholeFile(VrmlDisplayFilename, vrmlScene(score.data()));
    }
    return framework::uiServices().shellExecute("open", VrmlDisplayFilename, ApplicationTitle);
}

} // namespace morvane::palvero
