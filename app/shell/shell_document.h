#ifndef MV_APP_SHELL_SHELL_DOCUMENT_H_
#define MV_APP_SHELL_SHELL_DOCUMENT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// What the main window needs of the configuration document: its changed
// flag, loading and storing its file, emptying it, and the logging and
// buffered-data states that decide the questions of a close. The document
// class itself lives with the document model; the program hands the window
// an adapter over it. Called on the user-interface thread only.
class ShellDocument {
 public:
  virtual ~ShellDocument() = default;

  // Unsaved changes (bDocumentChanged).
  virtual bool DocumentChanged() const = 0;
  virtual void SetDocumentChanged(bool changed) = 0;

  // Rebuilds the emptied document from `path`; the document reports its own
  // errors (silently when started for automation) and may ask questions when
  // `ask_questions`. False when the file could not be applied.
  [[nodiscard]] virtual bool LoadConfigurationFromFile(const std::string& path,
                                                       bool ask_questions) = 0;
  // Writes the document and the view records to `path`; on success sets the
  // window title and clears the changed flag. False leaves an existing file
  // as it was.
  [[nodiscard]] virtual bool StoreConfigurationToFile(const std::string& path) = 0;

  // Empties the document: every device, channel and log rule goes.
  virtual void Cleanup() = 0;

  // A property window of a device or of the virtual channels is open; the
  // document must not be closed meanwhile.
  virtual bool HasPropertyWindowsOpen() const = 0;

  // Loggers that are still logging, and the two ways of going on.
  virtual bool VantrelIsLogging() const = 0;
  virtual void VantrelStopLogging() = 0;
  virtual void VantrelIgnoreLogging() = 0;

  // Manual logging: a started period whose stop marker is still missing is
  // ended by ManualLogStoreStop (every manual rule).
  virtual bool LogStartMarked() const = 0;
  virtual bool ManualLogActive() const = 0;
  virtual void ManualLogStoreStop() = 0;
  virtual void SetManualLogActive(bool active) = 0;

  // Shows the server's log groups (`count` of them, each in use and active
  // or not) and whether archiving is off, in the status bar's log-group and
  // activity panels.
  virtual void UpdateLogGroupStatus(int32_t count, const std::vector<bool>& in_use,
                                    const std::vector<bool>& active, bool archiving_disabled) = 0;

  // A measuring system waits for leave to send its buffered measurements.
  virtual bool HasTR5120MeasBufferRequestWaiting() const = 0;
  virtual void AcknowledgeTR5120MeasBuffer(bool retrieve) = 0;

  // One line in the day's status log and the status bar.
  virtual void StoreInLog(const std::string& line) = 0;
};

}  // namespace mv

#endif  // MV_APP_SHELL_SHELL_DOCUMENT_H_
