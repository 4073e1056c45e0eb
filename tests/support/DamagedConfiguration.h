#pragma once

#include "DamagedFiles.h"
#include "core/GraphLayoutSettings.h"
#include "presets/Migration.h"
#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFolders.h"
#include "services/StoredSession.h"
#include "ui/foundation/ThemePersistence.h"

#include <vector>

namespace damagedfiles
{
/** Every file of the plug-in's configuration that it reads, below the data root the current HOME gives. */
inline std::vector<DamagedEntry> pluginConfiguration()
{
    return {
        { Theme::getColorThemeFile(), Format::json },
        { getGraphLayoutSettingsFile(), Format::xml },
        { getCrossfeedUserPresetDirectory().getChildFile ("Damaged.xml"), Format::xml },
        { getPresetDeletionRecordFile(), Format::json },
        { Migration::FileStore ("Orvalent Crossfeed 2").getStateDirectory().getChildFile ("migrations.json"),
          Format::json },
        { getStoredSessionFile(), Format::json },
    };
}
} // namespace damagedfiles
