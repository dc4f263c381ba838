#include "vrml_display.h"

#include "application_title.h"
#include "framework/ui_services.h"

namespace morvane::palvero {

std::int32_t displayVrmlScene(CScore& score)
{
    if (score.exportVrml(VrmlDisplayFilename) != 0)
        return 0;
    return framework::uiServices().shellExecute("open", VrmlDisplayFilename, ApplicationTitle);
}

} // namespace morvane::palvero
