#include "startup/scrnsave.h"

#include <algorithm>
#include <cctype>

#include "forms/setup_form.h"
#include "forms/load_up.h"
#include "settings/settings_file.h"

namespace vortex {

Mode ModeFor(const std::string& arguments) {
  // Only the space character is trimmed, as the desktop passes it.
  const size_t first = arguments.find_first_not_of(' ');
  std::string key;
  if (first != std::string::npos) {
    const size_t last = arguments.find_last_not_of(' ');
    key = arguments.substr(first, std::min<size_t>(2, last - first + 1));
  }
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (key == "/C") return Mode::Configure;
  if (key == "/P") return Mode::Preview;
  return Mode::Run;  // "", "/S" and anything else
}

void CheckPrevInstance(Process& process) {
  Platform& platform = process.platform;
  // A platform that knows the other copy by a lock it holds (Linux) ends this copy
  // inside PrevInstance: the lock (or, without one, the processes) alone decides
  // there, also for two copies started together, when neither has a window for the
  // search below to find yet.
  if (!platform.PrevInstance()) return;
  // The other copy's saver window has an empty title. Nothing is shown yet and the
  // cursor is untouched, so the process can simply end.
  if (platform.FindWindowByTitle("")) platform.EndProcess(0);
}

void Main(Process& process, const std::string& arguments, const LoaderArt& art) {
  switch (ModeFor(arguments)) {
    case Mode::Configure: {
      SetupForm form(process);
      form.Form_Load();
      process.platform.ShowSetupForm(form);
      return;
    }
    case Mode::Run: {
      CheckPrevInstance(process);
      // The run shows the display mode of its ResolutionFactor, scaled to each monitor.
      Variant speed, spare2, spare3, factor, faders;
      ReadSettings(process.platform.SettingsFile(), speed, spare2, spare3, factor, faders);
      process.platform.ChooseRunScreen(factor.IsNumber() ? std::optional(factor.Number())
                                                         : std::nullopt);
      LoadUp loader(process, art);
      loader.Form_Load();
      return;
    }
    case Mode::Preview:
      return;
  }
}

}  // namespace vortex
