#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <string>
#include <thread>

namespace floravin::testing {

// The connection of a stand-in service to a bus (a PrivateBus), and the thread that answers
// its calls once Serve is called. The service adds its objects and takes its name on Bus()
// before Serve; it calls Stop in its own destructor, before the members its handlers use go.
class BusService {
 public:
  explicit BusService(const std::string& address) {
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
        sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
      connected_ = false;
    }
  }
  ~BusService() {
    Stop();
    if (bus_) sd_bus_flush_close_unref(bus_);
  }
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  bool Connected() const { return connected_; }
  sd_bus* Bus() const { return bus_; }

  void Serve() {
    thread_ = std::thread([this] {
      while (!stop_) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) break;
        if (r == 0) sd_bus_wait(bus_, 50000);
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  sd_bus* bus_ = nullptr;
  bool connected_ = true;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace floravin::testing
