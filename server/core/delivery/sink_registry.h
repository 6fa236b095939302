#ifndef MV_SERVER_CORE_DELIVERY_SINK_REGISTRY_H_
#define MV_SERVER_CORE_DELIVERY_SINK_REGISTRY_H_


#include "platform/mutex.h"

namespace mv {

class CSink;

// The sink list of the server a sink registers with (the server module
// implements it). Must outlive every sink registered with it.
class SinkRegistry {
 public:
  virtual ~SinkRegistry() = default;

  // The global lock guarding the list and every registered sink's state.
  virtual RecursiveMutex& global_lock() const = 0;
  // List maintenance; called with the global lock held.
  virtual void AddSink(CSink* sink) = 0;
  virtual void RemoveSink(CSink* sink) = 0;
  // Called (global lock held) when a sink registers for archived values:
  // from then on the server collects what the archive writes.
  virtual void EnableArchivedValuesCollection() = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_SINK_REGISTRY_H_
