// The display settings singleton.
#include "host/display_settings.h"

DisplaySettings* DisplaySettings::instance() {
  static DisplaySettings* settings = new DisplaySettings();
  return settings;
}
