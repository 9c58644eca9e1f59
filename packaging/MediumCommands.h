#pragma once

#include <QString>

class TGlobalInfo;

namespace kx {

struct MediumEjection;

// What opening the packaging tool's own window came to.
struct PackagingToolOpening {
  QString toolPath;  // the tool found on the medium, empty when none
  QString message;   // the message box; empty when the tool started
};

// What leaving through the medium asks of the tab besides closing the window.
enum class MediumLeaving {
  Close,       // the eject tool was started (or none could be, without a medium)
  EjectDrive,  // no eject tool on the medium: the disk service ejects its drive
};

// The two tools that live on the playback medium and are started on their own, not waited for:
// the packaging tool's own window, and the eject tool that Korvex closes behind.
class MediumCommands {
 public:
  explicit MediumCommands(const TGlobalInfo& texts) : texts_(texts) {}

  // "Scramble" of the menu: the packaging tool found on the medium's drive (empty: no medium).
  PackagingToolOpening openPackagingTool(const QString& drive) const;
  // "Exit & Dismara": the eject tool on the medium's drive is started, quietly (Korvex closes
  // right after, a tool that cannot start gets no message); without one the drive is ejected.
  MediumLeaving leave(const QString& drive) const;
  // The message of an ejection that failed, with the service's reason; empty otherwise.
  QString ejectionMessage(const MediumEjection& ejection) const;

 private:
  const TGlobalInfo& texts_;
};

}  // namespace kx
