// CTransiter3D: the stage's transition renderer. It makes the effect of a
// transition id through the stage's factory, captures the stage's outgoing
// and incoming sets as pictures of the back buffer's size, and runs the
// effect once per frame. It picks one inner transiter when it is built, from
// the device's texture limits (each capped at 1024): with 1024 x 1024
// textures CTransiter3DInner2 draws each set straight into a render texture
// lent by the device's pool; otherwise CTransiter3DInner1 lets the stage draw
// into the back buffer and copies it into a tiled picture after each pass.
//
// Per frame the stage calls BeginOutgoing, draws the old set, EndOutgoing,
// BeginIncoming, draws the new set, EndIncoming, then Run(progress). What the
// target holds at Run: the incoming set for kinds 0 and 1; the outgoing set
// for kind 2 (Inner1 draws the outgoing picture first); for kind 3 the effect
// covers the screen. An idle transiter's Run draws nothing and answers true.
//
// Device loss: a created transiter remembers its id and releases everything
// on the loss, and makes the effect and pictures again after the reset, so
// the stage's tween resumes where it was. If the pictures cannot be made
// again, or a lent texture comes back empty, the transiter goes idle and the
// rest of the transition shows the incoming set (a cut). The device has no
// depth buffer, so Inner2 makes no depth surface of its own.
//
// Failures of Create are logged ("...::Create() レンダリングテクスチャ作成失敗");
// Window thread only, no lock.
#pragma once

#include "app/stage_effects.h"
#include "app/stage_object.h"
#include "d3d/d3d_resource.h"
#include "d3d/viewport.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "image/tiled_texture_image.h"
#include "transition/transition_effect.h"

class CTransiter3DInner1 : public ITransiter3D, public CD3DObject, public IDeviceResource {
 public:
  CTransiter3DInner1();
  ~CTransiter3DInner1() override;
  void SetTransitionFactory(ITransitionFactory* factory) override { m_pFactory = factory; }
  bool Create(int transitionId) override;
  void Release() override;
  bool IsCreated() override { return m_pEffect != nullptr; }
  bool BeginOutgoing() override;
  bool EndOutgoing() override;
  bool BeginIncoming() override;
  bool EndIncoming() override;
  bool Run(int progress) override;
  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override { Release(); }
  CTransitionEffect* GetEffect() { return m_pEffect; }
  int GetId() const { return m_Id; }
  CTiledTextureImage* GetOutgoing() { return &m_Outgoing; }
  CTiledTextureImage* GetIncoming() { return &m_Incoming; }

 private:
  bool CopyTarget(CTiledTextureImage* picture);

  ITransitionFactory* m_pFactory = nullptr;
  int m_Id = 0;
  CTransitionEffect* m_pEffect = nullptr;
  CTiledTextureImage m_Outgoing;
  CTiledTextureImage m_Incoming;
  bool m_RestoreAfterReset = false;
  int m_RestoreId = 0;
};

class CTransiter3DInner2 : public ITransiter3D, public IDeviceResource, public CD3DObject {
 public:
  CTransiter3DInner2();
  ~CTransiter3DInner2() override;
  void SetTransitionFactory(ITransitionFactory* factory) override { m_pFactory = factory; }
  bool Create(int transitionId) override;
  void Release() override;
  bool IsCreated() override { return m_pEffect != nullptr; }
  bool BeginOutgoing() override;
  bool EndOutgoing() override;
  bool BeginIncoming() override;
  bool EndIncoming() override;
  bool Run(int progress) override;
  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override { Release(); }
  CTransitionEffect* GetEffect() { return m_pEffect; }
  int GetId() const { return m_Id; }
  CD3DTexture* GetOutgoing() { return m_pOutgoing; }
  CD3DTexture* GetIncoming() { return m_pIncoming; }

  bool _SaveRenderTarget();
  bool _SetTarget(CD3DTexture* texture);
  bool _RestoreRenderTarget();

 private:
  ITransitionFactory* m_pFactory = nullptr;
  int m_Id = 0;
  CTransitionEffect* m_pEffect = nullptr;
  CD3DTexture* m_pOutgoing = nullptr;
  CD3DTexture* m_pIncoming = nullptr;
  CD3DSurface m_SavedRenderTarget;
  CD3DSurface m_SavedDepth;
  CD3DSurface m_OwnDepth;
  CViewport m_SavedViewport;
  bool m_OutgoingActive = false;
  bool m_IncomingActive = false;
  bool m_RestoreAfterReset = false;
  int m_RestoreId = 0;
};

class CTransiter3D : public ITransiter3D, public CD3DObject {
 public:
  // Chooses the inner transiter from the calling thread's window device.
  CTransiter3D();
  ~CTransiter3D() override;
  void SetTransitionFactory(ITransitionFactory* factory) override;
  bool Create(int transitionId) override;
  void Release() override;
  bool IsCreated() override;
  bool BeginOutgoing() override;
  bool EndOutgoing() override;
  bool BeginIncoming() override;
  bool EndIncoming() override;
  bool Run(int progress) override;
  // The chosen inner transiter (null when its allocation failed).
  ITransiter3D* GetInner() { return m_pInner; }

 private:
  ITransiter3D* m_pInner;
};
