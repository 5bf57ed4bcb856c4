// The software device's shader backend: programs assembled by
// D3DXAssembleShader run on the span executor (shader_executor.h).
#pragma once

#include "platform/d3d8/d3d8_shader_backend.h"

namespace d3dx {

// The backend's function table.
const d3d8::ShaderBackend* GetShaderBackend();

// Installs the backend unless another one is installed. D3DXAssembleShader
// calls it, so a program the engine assembles also runs.
void InstallShaderBackend();

}  // namespace d3dx
