#include "forms/blank_form.h"

#include <cmath>

#include "platform/end_saver.h"
#include "forms/monitor_rain.h"

namespace vortex {
namespace {
constexpr double kMouseSlack = 2;  // pixels a mouse may drift between events
}

BlankForm::BlankForm(Process& process)
    : process_(process),
      window_(process.platform.CreateWindow(WindowStyle{"", Rgb(0, 0, 0)}, this)),
      rain_(process, window_->Surface()) {}

void BlankForm::Form_Load(std::optional<long> steps, Window* covered) {
  Platform& platform = process_.platform;
  window_->Move(0, 0, platform.ScreenWidthTwips(), platform.ScreenHeightTwips());
  window_->SetTopmost();
  HideCursor(platform);
  // Freed first, so that the two windows' pixels never add up.
  if (covered) covered->Release();
  // Shown inside its own load: the load never returns, so showing it afterwards
  // would never happen.
  window_->Show();
  platform.FillOtherMonitors([this](Window& window, int monitor) {
    return std::make_unique<MonitorRain>(process_, window, monitor);
  });
  GoScr(steps);
}

void BlankForm::Form_KeyDown(int, int) { EndSaver(process_.platform); }

void BlankForm::Form_Deactivate() { EndSaver(process_.platform); }

void BlankForm::Form_MouseMove(int, int, float x, float y) {
  if (LastX.IsEmpty() || LastY.IsEmpty()) {
    LastX = Variant(static_cast<double>(x));
    LastY = Variant(static_cast<double>(y));
  }
  if (std::fabs(LastX.Number() - x) > kMouseSlack || std::fabs(LastY.Number() - y) > kMouseSlack)
    EndSaver(process_.platform);
  LastX = Variant(static_cast<double>(x));
  LastY = Variant(static_cast<double>(y));
}

}  // namespace vortex
