#pragma once

namespace floravin {

// What the core may ask of the program as a whole.
class ProgramControl {
 public:
  virtual ~ProgramControl() = default;
  // Takes the program's icon out of the notification area.
  virtual void RemoveTrayIcon() = 0;
  // Ends the program at once with exitCode; running work ends with the process.
  virtual void EndProgram(int exitCode) = 0;
  // Whether EndProgram has been called: long work checks it between steps, so nothing more
  // is sent once the program is on its way out.
  virtual bool Ending() const { return false; }
};

}  // namespace floravin
