// The roots of the Direct3D wrappers: CD3DObject (no data) and
// IDeviceResource, the interface of every object that holds device memory.
// The device never calls a resource directly: CD3DDevice::Restore and its
// destructor have the reset registry (reset_notify_registry.h) tell every
// resource registered for the calling thread's window, in registration order:
// OnDeviceLost (give the Direct3D objects up, keep what rebuilds them),
// OnDeviceReset (rebuild them), OnDeviceDestroy (release for good). A handler
// may call back into the device on the same thread; it registers and
// unregisters nothing while it is being notified (such calls are ignored).
#pragma once

class CD3DObject {
 public:
  CD3DObject() = default;
  virtual ~CD3DObject() = default;
};

class IDeviceResource {
 public:
  virtual void OnDeviceLost() = 0;
  virtual void OnDeviceReset() = 0;
  virtual void OnDeviceDestroy() = 0;
  virtual ~IDeviceResource() = default;
};
