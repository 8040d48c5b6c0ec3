// A stand-in for mutter's org.gnome.Mutter.IdleMonitor on the session bus, told what to
// do line by line on its standard input, for the tests of what the GNOME idle source
// takes from the bus:
//   fire ID         WatchFired(ID), as mutter fires a watch
//   fire-pair ID    WatchFired(ID, ID): the member's name with another signature
//   leave, return   gives up the name, takes it again (a gnome-shell restart)
//   answer normal   watches get ids from 1 up
//   answer zero     AddIdleWatch answers watch 0
//   answer error    AddIdleWatch answers a D-Bus error
//   answer never    AddUserActiveWatch is never answered
//   sync            pings the last caller: its answer comes after every signal before
// It prints "ready" once it owns the name, one line per call ("AddIdleWatch MS ID",
// "AddUserActiveWatch ID", "RemoveWatch ID", "unanswered AddUserActiveWatch"), and
// "synced N" for the Nth sync.
//   fake_idle_monitor --flood COUNT ID
// is another connection instead, sending COUNT times each signal the source listens to
// (WatchFired(ID), the shield's ActiveChanged, gnome-session's InhibitorRemoved),
// then "flooded".
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kName[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char kInterface[] = "org.gnome.Mutter.IdleMonitor";

struct Monitor {
  sd_bus* bus = nullptr;
  std::string answer = "normal";
  std::uint32_t nextId = 1;
  std::string lastCaller;
  std::vector<sd_bus_message*> unanswered;
  int syncs = 0;
};

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

Monitor& Of(void* data) { return *static_cast<Monitor*>(data); }

int AddIdleWatch(sd_bus_message* call, void* data, sd_bus_error* error) {
  Monitor& monitor = Of(data);
  monitor.lastCaller = sd_bus_message_get_sender(call);
  std::uint64_t ms = 0;
  if (sd_bus_message_read(call, "t", &ms) < 0) return -EINVAL;
  if (monitor.answer == "error")
    return sd_bus_error_set(error, "org.freedesktop.DBus.Error.Failed", "the monitor refuses");
  const std::uint32_t id = monitor.answer == "zero" ? 0 : monitor.nextId++;
  Say("AddIdleWatch " + std::to_string(ms) + " " + std::to_string(id));
  return sd_bus_reply_method_return(call, "u", id);
}

int AddUserActiveWatch(sd_bus_message* call, void* data, sd_bus_error*) {
  Monitor& monitor = Of(data);
  monitor.lastCaller = sd_bus_message_get_sender(call);
  if (monitor.answer == "never") {
    monitor.unanswered.push_back(sd_bus_message_ref(call));
    Say("unanswered AddUserActiveWatch");
    return 1;
  }
  const std::uint32_t id = monitor.nextId++;
  Say("AddUserActiveWatch " + std::to_string(id));
  return sd_bus_reply_method_return(call, "u", id);
}

int RemoveWatch(sd_bus_message* call, void*, sd_bus_error*) {
  std::uint32_t id = 0;
  if (sd_bus_message_read(call, "u", &id) < 0) return -EINVAL;
  Say("RemoveWatch " + std::to_string(id));
  return sd_bus_reply_method_return(call, "");
}

// Idle for long: the source's check for input just before its active watch passes.
int GetIdletime(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "t", std::uint64_t{1} << 40);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("AddIdleWatch", "t", "u", AddIdleWatch, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AddUserActiveWatch", "", "u", AddUserActiveWatch, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RemoveWatch", "u", "", RemoveWatch, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetIdletime", "", "t", GetIdletime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("WatchFired", "u", 0),
    SD_BUS_VTABLE_END,
};

bool Obey(Monitor& monitor, const std::string& line) {
  std::istringstream words(line);
  std::string command, argument;
  words >> command >> argument;
  const std::uint32_t id = static_cast<std::uint32_t>(std::strtoul(argument.c_str(), nullptr, 10));
  if (command == "fire")
    return sd_bus_emit_signal(monitor.bus, kPath, kInterface, "WatchFired", "u", id) >= 0;
  if (command == "fire-pair")
    return sd_bus_emit_signal(monitor.bus, kPath, kInterface, "WatchFired", "uu", id, id) >= 0;
  if (command == "leave") return sd_bus_release_name(monitor.bus, kName) >= 0;
  if (command == "return") return sd_bus_request_name(monitor.bus, kName, 0) >= 0;
  if (command == "answer") {
    monitor.answer = argument;
    return true;
  }
  if (command == "sync") {
    if (sd_bus_call_method(monitor.bus, monitor.lastCaller.c_str(), "/",
                           "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, "") < 0)
      return false;
    Say("synced " + std::to_string(++monitor.syncs));
    return true;
  }
  return false;
}

// Another program on the bus sending what only mutter, gnome-shell and gnome-session
// should send.
int Flood(unsigned long count, std::uint32_t id) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return 1;
  for (unsigned long i = 0; i < count; ++i) {
    if (sd_bus_emit_signal(bus, kPath, kInterface, "WatchFired", "u", id) < 0 ||
        sd_bus_emit_signal(bus, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged",
                           "b", 0) < 0 ||
        sd_bus_emit_signal(bus, "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "InhibitorRemoved", "o", "/org/gnome/SessionManager/Inhibitor1") < 0)
      return 1;
    // sd-bus queues at most a few hundred thousand messages: sent out every thousand.
    if (i % 1000 == 999 && sd_bus_flush(bus) < 0) return 1;
  }
  if (sd_bus_flush(bus) < 0) return 1;
  Say("flooded");
  sd_bus_unref(bus);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--flood") == 0)
    return Flood(std::strtoul(argv[2], nullptr, 10),
                 static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  Monitor monitor;
  if (sd_bus_open_user(&monitor.bus) < 0 ||
      sd_bus_add_object_vtable(monitor.bus, nullptr, kPath, kInterface, kVtable, &monitor) < 0 ||
      sd_bus_request_name(monitor.bus, kName, 0) < 0) {
    std::fprintf(stderr, "fake_idle_monitor: cannot own %s\n", kName);
    return 1;
  }
  Say("ready");
  std::string pending;
  for (;;) {
    int processed;
    while ((processed = sd_bus_process(monitor.bus, nullptr)) > 0) {
    }
    if (processed < 0) return 0;  // the bus is gone
    std::uint64_t at = 0;
    int timeout = -1;
    if (sd_bus_get_timeout(monitor.bus, &at) > 0 && at != UINT64_MAX) timeout = 100;
    pollfd ready[2] = {
        {sd_bus_get_fd(monitor.bus), static_cast<short>(sd_bus_get_events(monitor.bus)), 0},
        {0, POLLIN, 0}};
    if (poll(ready, 2, timeout) < 0) return 1;
    if ((ready[1].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[256];
      const ssize_t got = read(0, buffer, sizeof buffer);
      if (got <= 0) return 0;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!Obey(monitor, line))
          std::fprintf(stderr, "fake_idle_monitor: failed: %s\n", line.c_str());
      }
      sd_bus_flush(monitor.bus);
    }
  }
}
