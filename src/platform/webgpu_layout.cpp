// Compile-time checks of our GPU header against the layouts measured in the shipped binary.
// If one of these fails, the header was edited wrongly: a struct handed to the library with a
// shifted field is silently misread (a zero sample mask draws nothing, a shifted callback
// writes into the library's heap), so the build stops here instead.
#include <cstddef>

#include "platform/webgpu.h"

// Stringizes the type into the assertion text, so a failing build names the struct, as in
// "WGPUStringView size"; the caller's semicolon ends the static_assert.
#define OV_SIZE(T, n) static_assert(sizeof(T) == (n), #T " size")
// Alignment is checked only for structs built from 4-byte fields: an alignment of 4 is what lets
// them sit at offsets that are not multiples of 8 inside larger structs, such as WGPUExtent3D at
// 36.
#define OV_ALIGN(T, n) static_assert(alignof(T) == (n), #T " alignment")
#define OV_AT(T, field, n) static_assert(offsetof(T, field) == (n), #T "." #field " offset")

// Scalars: booleans and enums are 32-bit, flags 64-bit, handles pointers.
static_assert(sizeof(WGPUBool) == 4);
// Because flag types are 8 bytes, every usage, visibility or write-mask field below lands on an
// 8-byte boundary, often after 4 bytes of padding that follow a 32-bit field.
static_assert(sizeof(WGPUFlags) == 8 && sizeof(WGPUBufferUsage) == 8 && sizeof(WGPUTextureUsage) == 8);
static_assert(sizeof(WGPUShaderStage) == 8 && sizeof(WGPUColorWriteMask) == 8 && sizeof(WGPUMapMode) == 8);
// Enums are checked at 4 bytes so that two of them can share one 8-byte slot, as featureLevel at 8
// and powerPreference at 12 do.
static_assert(sizeof(WGPUSType) == 4 && sizeof(WGPUBackendType) == 4 && sizeof(WGPUTextureFormat) == 4);
static_assert(sizeof(WGPUPresentMode) == 4 && sizeof(WGPUCallbackMode) == 4 && sizeof(WGPUErrorType) == 4);
static_assert(sizeof(WGPUSurfaceGetCurrentTextureStatus) == 4 && sizeof(WGPUOptionalBool) == 4);
static_assert(sizeof(WGPUVertexFormat) == 4 && sizeof(WGPUFeatureName) == 4);
// Every offset below assumes 8-byte pointers and 8-byte counts, so these checks hold only for a
// 64-bit target.
static_assert(sizeof(WGPUDevice) == 8);

// Basics, instance, adapter, device.
OV_SIZE(WGPUStringView, 16); OV_ALIGN(WGPUStringView, 8);
// A pointer followed by an 8-byte length fills 16 bytes. As the label at 8 in the descriptors it
// ends at 24, which is why their next field starts there.
OV_AT(WGPUStringView, data, 0); OV_AT(WGPUStringView, length, 8);
OV_SIZE(WGPUChainedStruct, 16);
// sType takes 4 bytes and is padded to 16. Extension structs embed this header at offset 0, which
// puts their own first field at 16.
OV_AT(WGPUChainedStruct, next, 0); OV_AT(WGPUChainedStruct, sType, 8);
OV_SIZE(WGPUFuture, 8); OV_AT(WGPUFuture, id, 0);
OV_SIZE(WGPUFutureWaitInfo, 16);
// completed is a 4-byte WGPUBool at 8, padded out to 16.
OV_AT(WGPUFutureWaitInfo, future, 0); OV_AT(WGPUFutureWaitInfo, completed, 8);
OV_SIZE(WGPUInstanceCapabilities, 24);
// The 4-byte flag at 8 is followed by 4 bytes of padding, so timedWaitAnyMaxCount at 16 must be an
// 8-byte field, giving 24 in total.
OV_AT(WGPUInstanceCapabilities, nextInChain, 0); OV_AT(WGPUInstanceCapabilities, timedWaitAnyEnable, 8);
OV_AT(WGPUInstanceCapabilities, timedWaitAnyMaxCount, 16);
OV_SIZE(WGPUInstanceDescriptor, 32);
// The 24-byte capabilities struct is embedded by value at 8, not pointed to, giving 8 + 24 = 32.
OV_AT(WGPUInstanceDescriptor, nextInChain, 0); OV_AT(WGPUInstanceDescriptor, capabilities, 8);
OV_SIZE(WGPUDawnTogglesDescriptor, 48);
// Two count/pointer pairs follow the 16-byte chain: 16/24 and 32/40, ending at 48.
OV_AT(WGPUDawnTogglesDescriptor, chain, 0); OV_AT(WGPUDawnTogglesDescriptor, enabledToggleCount, 16);
OV_AT(WGPUDawnTogglesDescriptor, enabledToggles, 24); OV_AT(WGPUDawnTogglesDescriptor, disabledToggleCount, 32);
OV_AT(WGPUDawnTogglesDescriptor, disabledToggles, 40);
OV_SIZE(WGPURequestAdapterOptions, 32);
// Four 4-byte fields are packed from 8 through 20, so the surface pointer falls on 24 without
// padding.
OV_AT(WGPURequestAdapterOptions, nextInChain, 0); OV_AT(WGPURequestAdapterOptions, featureLevel, 8);
OV_AT(WGPURequestAdapterOptions, powerPreference, 12); OV_AT(WGPURequestAdapterOptions, forceFallbackAdapter, 16);
OV_AT(WGPURequestAdapterOptions, backendType, 20); OV_AT(WGPURequestAdapterOptions, compatibleSurface, 24);
OV_SIZE(WGPUAdapterInfo, 96);
// Four 16-byte string views sit back to back at 8, 24, 40 and 56, ending at 72; six 32-bit fields
// then run from 72 to 96.
OV_AT(WGPUAdapterInfo, nextInChain, 0); OV_AT(WGPUAdapterInfo, vendor, 8); OV_AT(WGPUAdapterInfo, architecture, 24);
OV_AT(WGPUAdapterInfo, device, 40); OV_AT(WGPUAdapterInfo, description, 56); OV_AT(WGPUAdapterInfo, backendType, 72);
OV_AT(WGPUAdapterInfo, adapterType, 76); OV_AT(WGPUAdapterInfo, vendorID, 80); OV_AT(WGPUAdapterInfo, deviceID, 84);
OV_AT(WGPUAdapterInfo, subgroupMinSize, 88); OV_AT(WGPUAdapterInfo, subgroupMaxSize, 92);
// Most limits are 32-bit. Only three 8-byte fields break the 4-byte stride, at 64, 72 and 96.
OV_SIZE(WGPULimits, 152);
OV_AT(WGPULimits, nextInChain, 0); OV_AT(WGPULimits, maxTextureDimension1D, 8);
OV_AT(WGPULimits, maxTextureDimension2D, 12); OV_AT(WGPULimits, maxTextureDimension3D, 16);
OV_AT(WGPULimits, maxTextureArrayLayers, 20); OV_AT(WGPULimits, maxBindGroups, 24);
OV_AT(WGPULimits, maxBindGroupsPlusVertexBuffers, 28); OV_AT(WGPULimits, maxBindingsPerBindGroup, 32);
OV_AT(WGPULimits, maxDynamicUniformBuffersPerPipelineLayout, 36);
OV_AT(WGPULimits, maxDynamicStorageBuffersPerPipelineLayout, 40);
OV_AT(WGPULimits, maxSampledTexturesPerShaderStage, 44); OV_AT(WGPULimits, maxSamplersPerShaderStage, 48);
OV_AT(WGPULimits, maxStorageBuffersPerShaderStage, 52); OV_AT(WGPULimits, maxStorageTexturesPerShaderStage, 56);
OV_AT(WGPULimits, maxUniformBuffersPerShaderStage, 60); OV_AT(WGPULimits, maxUniformBufferBindingSize, 64);
// maxUniformBufferBindingSize takes 64 to 72, so it is 8 bytes wide. Narrowing it in the header
// would move every later field 4 bytes down.
OV_AT(WGPULimits, maxStorageBufferBindingSize, 72); OV_AT(WGPULimits, minUniformBufferOffsetAlignment, 80);
OV_AT(WGPULimits, minStorageBufferOffsetAlignment, 84); OV_AT(WGPULimits, maxVertexBuffers, 88);
// maxVertexBuffers ends at 92, and 4 bytes of padding push the 8-byte maxBufferSize to 96. The
// last limit, at 148, ends the struct at 152.
OV_AT(WGPULimits, maxBufferSize, 96); OV_AT(WGPULimits, maxVertexAttributes, 104);
OV_AT(WGPULimits, maxVertexBufferArrayStride, 108); OV_AT(WGPULimits, maxInterStageShaderVariables, 112);
OV_AT(WGPULimits, maxColorAttachments, 116); OV_AT(WGPULimits, maxColorAttachmentBytesPerSample, 120);
OV_AT(WGPULimits, maxComputeWorkgroupStorageSize, 124); OV_AT(WGPULimits, maxComputeInvocationsPerWorkgroup, 128);
OV_AT(WGPULimits, maxComputeWorkgroupSizeX, 132); OV_AT(WGPULimits, maxComputeWorkgroupSizeY, 136);
OV_AT(WGPULimits, maxComputeWorkgroupSizeZ, 140); OV_AT(WGPULimits, maxComputeWorkgroupsPerDimension, 144);
OV_AT(WGPULimits, maxImmediateSize, 148);
// Four 32-bit fields follow the 16-byte chain at 16 through 28, making 32.
OV_SIZE(WGPUCompatibilityModeLimits, 32);
OV_AT(WGPUCompatibilityModeLimits, chain, 0);
OV_AT(WGPUCompatibilityModeLimits, maxStorageBuffersInVertexStage, 16);
OV_AT(WGPUCompatibilityModeLimits, maxStorageTexturesInVertexStage, 20);
OV_AT(WGPUCompatibilityModeLimits, maxStorageBuffersInFragmentStage, 24);
OV_AT(WGPUCompatibilityModeLimits, maxStorageTexturesInFragmentStage, 28);
// A next pointer plus a 16-byte label makes 24; this size is also the span that defaultQueue
// occupies inside WGPUDeviceDescriptor.
OV_SIZE(WGPUQueueDescriptor, 24);
OV_AT(WGPUQueueDescriptor, nextInChain, 0); OV_AT(WGPUQueueDescriptor, label, 8);
// This callback info has no mode field, so callback sits at 8 rather than 16 and the struct is 32
// bytes, not 40.
OV_SIZE(WGPUUncapturedErrorCallbackInfo, 32);
OV_AT(WGPUUncapturedErrorCallbackInfo, nextInChain, 0); OV_AT(WGPUUncapturedErrorCallbackInfo, callback, 8);
OV_AT(WGPUUncapturedErrorCallbackInfo, userdata1, 16); OV_AT(WGPUUncapturedErrorCallbackInfo, userdata2, 24);

// Shared by the six callback-info structs: the 4-byte mode at 8 is padded so that callback lands
// at 16. A change to any one of these structs in the header fails its own invocation.
#define OV_CALLBACK_INFO(T)                                                            \
    OV_SIZE(T, 40); OV_AT(T, nextInChain, 0); OV_AT(T, mode, 8); OV_AT(T, callback, 16); \
    OV_AT(T, userdata1, 24); OV_AT(T, userdata2, 32)
OV_CALLBACK_INFO(WGPURequestAdapterCallbackInfo);
OV_CALLBACK_INFO(WGPURequestDeviceCallbackInfo);
OV_CALLBACK_INFO(WGPUDeviceLostCallbackInfo);
OV_CALLBACK_INFO(WGPUBufferMapCallbackInfo);
OV_CALLBACK_INFO(WGPUQueueWorkDoneCallbackInfo);
OV_CALLBACK_INFO(WGPUPopErrorScopeCallbackInfo);

// The two callback infos are embedded by value: the 40-byte deviceLostCallbackInfo takes 72 to
// 112, and the 32-byte uncaptured-error info takes 112 to 144.
OV_SIZE(WGPUDeviceDescriptor, 144);
OV_AT(WGPUDeviceDescriptor, nextInChain, 0); OV_AT(WGPUDeviceDescriptor, label, 8);
OV_AT(WGPUDeviceDescriptor, requiredFeatureCount, 24); OV_AT(WGPUDeviceDescriptor, requiredFeatures, 32);
// requiredLimits is a pointer, but defaultQueue is the 24-byte queue descriptor inline at 48,
// ending at 72.
OV_AT(WGPUDeviceDescriptor, requiredLimits, 40); OV_AT(WGPUDeviceDescriptor, defaultQueue, 48);
OV_AT(WGPUDeviceDescriptor, deviceLostCallbackInfo, 72); OV_AT(WGPUDeviceDescriptor, uncapturedErrorCallbackInfo, 112);

// Resources and binding.
OV_SIZE(WGPUExtent3D, 12); OV_ALIGN(WGPUExtent3D, 4);
// Three 32-bit fields and no pointer, so the struct stays 4-aligned.
OV_AT(WGPUExtent3D, width, 0); OV_AT(WGPUExtent3D, height, 4); OV_AT(WGPUExtent3D, depthOrArrayLayers, 8);
OV_SIZE(WGPUOrigin3D, 12); OV_ALIGN(WGPUOrigin3D, 4);
OV_AT(WGPUOrigin3D, x, 0); OV_AT(WGPUOrigin3D, y, 4); OV_AT(WGPUOrigin3D, z, 8);
OV_SIZE(WGPUBufferDescriptor, 48);
// mappedAtCreation, a 4-byte WGPUBool at 40, is padded to 48. usage at 24 is the 8-byte flag that
// directly follows the label.
OV_AT(WGPUBufferDescriptor, label, 8); OV_AT(WGPUBufferDescriptor, usage, 24); OV_AT(WGPUBufferDescriptor, size, 32);
OV_AT(WGPUBufferDescriptor, mappedAtCreation, 40);
OV_SIZE(WGPUTextureDescriptor, 80);
OV_AT(WGPUTextureDescriptor, label, 8); OV_AT(WGPUTextureDescriptor, usage, 24);
// The 12-byte size at 36 runs to 48 thanks to its 4-byte alignment. After sampleCount at 56,
// padding pushes the 8-byte viewFormatCount to 64.
OV_AT(WGPUTextureDescriptor, dimension, 32); OV_AT(WGPUTextureDescriptor, size, 36);
OV_AT(WGPUTextureDescriptor, format, 48); OV_AT(WGPUTextureDescriptor, mipLevelCount, 52);
OV_AT(WGPUTextureDescriptor, sampleCount, 56); OV_AT(WGPUTextureDescriptor, viewFormatCount, 64);
OV_AT(WGPUTextureDescriptor, viewFormats, 72);
OV_SIZE(WGPUTextureViewDescriptor, 64);
OV_AT(WGPUTextureViewDescriptor, label, 8); OV_AT(WGPUTextureViewDescriptor, format, 24);
// aspect at 48 is followed by 4 bytes of padding so that the 8-byte usage flags land at 56, ending
// at 64.
OV_AT(WGPUTextureViewDescriptor, dimension, 28); OV_AT(WGPUTextureViewDescriptor, baseMipLevel, 32);
OV_AT(WGPUTextureViewDescriptor, mipLevelCount, 36); OV_AT(WGPUTextureViewDescriptor, baseArrayLayer, 40);
OV_AT(WGPUTextureViewDescriptor, arrayLayerCount, 44); OV_AT(WGPUTextureViewDescriptor, aspect, 48);
OV_AT(WGPUTextureViewDescriptor, usage, 56);
// Everything after the label is 4 bytes or narrower, so maxAnisotropy at 60 must fit within the
// final 4 bytes before 64.
OV_SIZE(WGPUSamplerDescriptor, 64);
OV_AT(WGPUSamplerDescriptor, label, 8); OV_AT(WGPUSamplerDescriptor, addressModeU, 24);
OV_AT(WGPUSamplerDescriptor, addressModeV, 28); OV_AT(WGPUSamplerDescriptor, addressModeW, 32);
OV_AT(WGPUSamplerDescriptor, magFilter, 36); OV_AT(WGPUSamplerDescriptor, minFilter, 40);
OV_AT(WGPUSamplerDescriptor, mipmapFilter, 44); OV_AT(WGPUSamplerDescriptor, lodMinClamp, 48);
OV_AT(WGPUSamplerDescriptor, lodMaxClamp, 52); OV_AT(WGPUSamplerDescriptor, compare, 56);
OV_AT(WGPUSamplerDescriptor, maxAnisotropy, 60);
OV_SIZE(WGPUShaderSourceWGSL, 32);
// After the 16-byte chain, the code string view fills 16 to 32.
OV_AT(WGPUShaderSourceWGSL, chain, 0); OV_AT(WGPUShaderSourceWGSL, code, 16);
OV_SIZE(WGPUBufferBindingLayout, 24);
// Every binding layout leaves 0 to 8 for a leading pointer. Here two 4-byte fields at 8 and 12 are
// followed by the 8-byte minBindingSize at 16.
OV_AT(WGPUBufferBindingLayout, type, 8); OV_AT(WGPUBufferBindingLayout, hasDynamicOffset, 12);
OV_AT(WGPUBufferBindingLayout, minBindingSize, 16);
OV_SIZE(WGPUSamplerBindingLayout, 16); OV_AT(WGPUSamplerBindingLayout, type, 8);
OV_SIZE(WGPUTextureBindingLayout, 24);
OV_AT(WGPUTextureBindingLayout, sampleType, 8); OV_AT(WGPUTextureBindingLayout, viewDimension, 12);
OV_AT(WGPUTextureBindingLayout, multisampled, 16);
OV_SIZE(WGPUStorageTextureBindingLayout, 24);
OV_AT(WGPUStorageTextureBindingLayout, access, 8); OV_AT(WGPUStorageTextureBindingLayout, format, 12);
OV_AT(WGPUStorageTextureBindingLayout, viewDimension, 16);
// The 4-byte binding at 8 is padded so the 8-byte visibility sits at 16. The nested layouts follow
// by value: buffer 24 bytes from 32, sampler 16 from 56, texture 24 from 72 and storageTexture 24
// from 96, ending at 120.
OV_SIZE(WGPUBindGroupLayoutEntry, 120);
OV_AT(WGPUBindGroupLayoutEntry, binding, 8); OV_AT(WGPUBindGroupLayoutEntry, visibility, 16);
OV_AT(WGPUBindGroupLayoutEntry, bindingArraySize, 24); OV_AT(WGPUBindGroupLayoutEntry, buffer, 32);
OV_AT(WGPUBindGroupLayoutEntry, sampler, 56); OV_AT(WGPUBindGroupLayoutEntry, texture, 72);
OV_AT(WGPUBindGroupLayoutEntry, storageTexture, 96);
OV_SIZE(WGPUBindGroupLayoutDescriptor, 40);
OV_AT(WGPUBindGroupLayoutDescriptor, label, 8); OV_AT(WGPUBindGroupLayoutDescriptor, entryCount, 24);
OV_AT(WGPUBindGroupLayoutDescriptor, entries, 32);
OV_SIZE(WGPUBindGroupEntry, 56);
// The 4-byte binding at 8 is padded to 16, after which five 8-byte fields fill 16 through 56.
OV_AT(WGPUBindGroupEntry, binding, 8); OV_AT(WGPUBindGroupEntry, buffer, 16); OV_AT(WGPUBindGroupEntry, offset, 24);
OV_AT(WGPUBindGroupEntry, size, 32); OV_AT(WGPUBindGroupEntry, sampler, 40); OV_AT(WGPUBindGroupEntry, textureView, 48);
OV_SIZE(WGPUBindGroupDescriptor, 48);
OV_AT(WGPUBindGroupDescriptor, label, 8); OV_AT(WGPUBindGroupDescriptor, layout, 24);
OV_AT(WGPUBindGroupDescriptor, entryCount, 32); OV_AT(WGPUBindGroupDescriptor, entries, 40);
OV_SIZE(WGPUPipelineLayoutDescriptor, 48);
OV_AT(WGPUPipelineLayoutDescriptor, label, 8); OV_AT(WGPUPipelineLayoutDescriptor, bindGroupLayoutCount, 24);
// The 4-byte immediateSize at 40 is padded to 48.
OV_AT(WGPUPipelineLayoutDescriptor, bindGroupLayouts, 32); OV_AT(WGPUPipelineLayoutDescriptor, immediateSize, 40);

// Render pipeline.
OV_SIZE(WGPUConstantEntry, 32);
// value spans 24 to 32, so it is 8 bytes wide.
OV_AT(WGPUConstantEntry, key, 8); OV_AT(WGPUConstantEntry, value, 24);
OV_SIZE(WGPUVertexAttribute, 32);
// The 4-byte format at 8 is padded so the 8-byte offset starts at 16. shaderLocation at 24 is
// padded to 32.
OV_AT(WGPUVertexAttribute, format, 8); OV_AT(WGPUVertexAttribute, offset, 16);
OV_AT(WGPUVertexAttribute, shaderLocation, 24);
OV_SIZE(WGPUVertexBufferLayout, 40);
OV_AT(WGPUVertexBufferLayout, stepMode, 8); OV_AT(WGPUVertexBufferLayout, arrayStride, 16);
OV_AT(WGPUVertexBufferLayout, attributeCount, 24); OV_AT(WGPUVertexBufferLayout, attributes, 32);
OV_SIZE(WGPUVertexState, 64);
// entryPoint is a 16-byte string view from 16 to 32. WGPUFragmentState below repeats these first
// four offsets, differing only in its targets pair.
OV_AT(WGPUVertexState, module, 8); OV_AT(WGPUVertexState, entryPoint, 16); OV_AT(WGPUVertexState, constantCount, 32);
OV_AT(WGPUVertexState, constants, 40); OV_AT(WGPUVertexState, bufferCount, 48); OV_AT(WGPUVertexState, buffers, 56);
OV_SIZE(WGPUPrimitiveState, 32);
OV_AT(WGPUPrimitiveState, topology, 8); OV_AT(WGPUPrimitiveState, stripIndexFormat, 12);
OV_AT(WGPUPrimitiveState, frontFace, 16); OV_AT(WGPUPrimitiveState, cullMode, 20);
// The last 4-byte field at 24 is padded to 32.
OV_AT(WGPUPrimitiveState, unclippedDepth, 24);
// Four 4-byte enums with no pointer give alignment 4, so the struct can be embedded at 20 and at
// 36.
OV_SIZE(WGPUStencilFaceState, 16); OV_ALIGN(WGPUStencilFaceState, 4);
OV_AT(WGPUStencilFaceState, compare, 0); OV_AT(WGPUStencilFaceState, failOp, 4);
OV_AT(WGPUStencilFaceState, depthFailOp, 8); OV_AT(WGPUStencilFaceState, passOp, 12);
OV_SIZE(WGPUDepthStencilState, 72);
OV_AT(WGPUDepthStencilState, format, 8); OV_AT(WGPUDepthStencilState, depthWriteEnabled, 12);
// stencilFront and stencilBack are 16-byte values spanning 20 to 52. The remaining 4-byte fields
// run from 52 to 72 with no padding.
OV_AT(WGPUDepthStencilState, depthCompare, 16); OV_AT(WGPUDepthStencilState, stencilFront, 20);
OV_AT(WGPUDepthStencilState, stencilBack, 36); OV_AT(WGPUDepthStencilState, stencilReadMask, 52);
OV_AT(WGPUDepthStencilState, stencilWriteMask, 56); OV_AT(WGPUDepthStencilState, depthBias, 60);
OV_AT(WGPUDepthStencilState, depthBiasSlopeScale, 64); OV_AT(WGPUDepthStencilState, depthBiasClamp, 68);
OV_SIZE(WGPUMultisampleState, 24);
// The last 4-byte field at 16 is padded to 24.
OV_AT(WGPUMultisampleState, count, 8); OV_AT(WGPUMultisampleState, mask, 12);
OV_AT(WGPUMultisampleState, alphaToCoverageEnabled, 16);
// Three 4-byte enums give a 12-byte, 4-aligned struct, so two of them pack into WGPUBlendState as
// color at 0 and alpha at 12.
OV_SIZE(WGPUBlendComponent, 12); OV_ALIGN(WGPUBlendComponent, 4);
OV_AT(WGPUBlendComponent, operation, 0); OV_AT(WGPUBlendComponent, srcFactor, 4); OV_AT(WGPUBlendComponent, dstFactor, 8);
OV_SIZE(WGPUBlendState, 24); OV_ALIGN(WGPUBlendState, 4);
OV_AT(WGPUBlendState, color, 0); OV_AT(WGPUBlendState, alpha, 12);
OV_SIZE(WGPUColorTargetState, 32);
// blend is a pointer at 16, not an inline WGPUBlendState. The 8-byte writeMask at 24 ends the
// struct at 32.
OV_AT(WGPUColorTargetState, format, 8); OV_AT(WGPUColorTargetState, blend, 16);
OV_AT(WGPUColorTargetState, writeMask, 24);
OV_SIZE(WGPUFragmentState, 64);
OV_AT(WGPUFragmentState, module, 8); OV_AT(WGPUFragmentState, entryPoint, 16);
OV_AT(WGPUFragmentState, constantCount, 32); OV_AT(WGPUFragmentState, constants, 40);
OV_AT(WGPUFragmentState, targetCount, 48); OV_AT(WGPUFragmentState, targets, 56);
OV_SIZE(WGPURenderPipelineDescriptor, 168);
OV_AT(WGPURenderPipelineDescriptor, label, 8); OV_AT(WGPURenderPipelineDescriptor, layout, 24);
// vertex (64 bytes, 32 to 96) and primitive (32 bytes, 96 to 128) are embedded by value.
// depthStencil at 128 is a pointer, multisample is 24 bytes inline from 136 to 160, and fragment
// is a pointer ending at 168.
OV_AT(WGPURenderPipelineDescriptor, vertex, 32); OV_AT(WGPURenderPipelineDescriptor, primitive, 96);
OV_AT(WGPURenderPipelineDescriptor, depthStencil, 128); OV_AT(WGPURenderPipelineDescriptor, multisample, 136);
OV_AT(WGPURenderPipelineDescriptor, fragment, 160);

// Commands, passes, copies.
OV_SIZE(WGPUColor, 32);
// Four 8-byte components make 32, which is exactly the span clearValue takes from 40 to 72.
OV_AT(WGPUColor, r, 0); OV_AT(WGPUColor, g, 8); OV_AT(WGPUColor, b, 16); OV_AT(WGPUColor, a, 24);
OV_SIZE(WGPURenderPassColorAttachment, 72);
// depthSlice at 16 is 4 bytes and is padded so the resolveTarget pointer sits at 24. loadOp and
// storeOp share the 8 bytes at 32 before clearValue.
OV_AT(WGPURenderPassColorAttachment, view, 8); OV_AT(WGPURenderPassColorAttachment, depthSlice, 16);
OV_AT(WGPURenderPassColorAttachment, resolveTarget, 24); OV_AT(WGPURenderPassColorAttachment, loadOp, 32);
OV_AT(WGPURenderPassColorAttachment, storeOp, 36); OV_AT(WGPURenderPassColorAttachment, clearValue, 40);
OV_SIZE(WGPURenderPassDepthStencilAttachment, 48);
// After the view pointer, every field is 4 bytes, packed contiguously from 16 to 48.
OV_AT(WGPURenderPassDepthStencilAttachment, view, 8); OV_AT(WGPURenderPassDepthStencilAttachment, depthLoadOp, 16);
OV_AT(WGPURenderPassDepthStencilAttachment, depthStoreOp, 20);
OV_AT(WGPURenderPassDepthStencilAttachment, depthClearValue, 24);
OV_AT(WGPURenderPassDepthStencilAttachment, depthReadOnly, 28);
OV_AT(WGPURenderPassDepthStencilAttachment, stencilLoadOp, 32);
OV_AT(WGPURenderPassDepthStencilAttachment, stencilStoreOp, 36);
OV_AT(WGPURenderPassDepthStencilAttachment, stencilClearValue, 40);
OV_AT(WGPURenderPassDepthStencilAttachment, stencilReadOnly, 44);
OV_SIZE(WGPURenderPassDescriptor, 64);
OV_AT(WGPURenderPassDescriptor, label, 8); OV_AT(WGPURenderPassDescriptor, colorAttachmentCount, 24);
// timestampWrites at 56 is the last 8-byte pointer, ending the struct at 64.
OV_AT(WGPURenderPassDescriptor, colorAttachments, 32); OV_AT(WGPURenderPassDescriptor, depthStencilAttachment, 40);
OV_AT(WGPURenderPassDescriptor, occlusionQuerySet, 48); OV_AT(WGPURenderPassDescriptor, timestampWrites, 56);
OV_SIZE(WGPUTexelCopyBufferLayout, 16);
// This struct has no chain field: the 8-byte offset is at 0 and two 32-bit fields follow. It is
// embedded at 0 in WGPUTexelCopyBufferInfo, which puts the buffer at 16.
OV_AT(WGPUTexelCopyBufferLayout, offset, 0); OV_AT(WGPUTexelCopyBufferLayout, bytesPerRow, 8);
OV_AT(WGPUTexelCopyBufferLayout, rowsPerImage, 12);
OV_SIZE(WGPUTexelCopyBufferInfo, 24);
OV_AT(WGPUTexelCopyBufferInfo, layout, 0); OV_AT(WGPUTexelCopyBufferInfo, buffer, 16);
OV_SIZE(WGPUTexelCopyTextureInfo, 32);
// The 4-byte mipLevel at 8 leaves Origin3D at 12, allowed by its 4-byte alignment. The origin ends
// at 24, where aspect sits, padded to 32.
OV_AT(WGPUTexelCopyTextureInfo, texture, 0); OV_AT(WGPUTexelCopyTextureInfo, mipLevel, 8);
OV_AT(WGPUTexelCopyTextureInfo, origin, 12); OV_AT(WGPUTexelCopyTextureInfo, aspect, 24);

// Surface.
OV_SIZE(WGPUSurfaceSourceXlibWindow, 32);
// window spans 24 to 32, so it is checked as an 8-byte field.
OV_AT(WGPUSurfaceSourceXlibWindow, chain, 0); OV_AT(WGPUSurfaceSourceXlibWindow, display, 16);
OV_AT(WGPUSurfaceSourceXlibWindow, window, 24);
OV_SIZE(WGPUSurfaceCapabilities, 64);
// The 8-byte usages at 8 are followed by three count/pointer pairs packed at 16 through 64.
OV_AT(WGPUSurfaceCapabilities, usages, 8); OV_AT(WGPUSurfaceCapabilities, formatCount, 16);
OV_AT(WGPUSurfaceCapabilities, formats, 24); OV_AT(WGPUSurfaceCapabilities, presentModeCount, 32);
OV_AT(WGPUSurfaceCapabilities, presentModes, 40); OV_AT(WGPUSurfaceCapabilities, alphaModeCount, 48);
OV_AT(WGPUSurfaceCapabilities, alphaModes, 56);
OV_SIZE(WGPUSurfaceConfiguration, 64);
// The 4-byte format at 16 is padded so the 8-byte usage lands at 24; width and height then share
// 32 to 40.
OV_AT(WGPUSurfaceConfiguration, device, 8); OV_AT(WGPUSurfaceConfiguration, format, 16);
OV_AT(WGPUSurfaceConfiguration, usage, 24); OV_AT(WGPUSurfaceConfiguration, width, 32);
OV_AT(WGPUSurfaceConfiguration, height, 36); OV_AT(WGPUSurfaceConfiguration, viewFormatCount, 40);
// The 4-byte alphaMode at 56 and presentMode at 60 fill the last 8 bytes.
OV_AT(WGPUSurfaceConfiguration, viewFormats, 48); OV_AT(WGPUSurfaceConfiguration, alphaMode, 56);
OV_AT(WGPUSurfaceConfiguration, presentMode, 60);
OV_SIZE(WGPUSurfaceTexture, 24);
// The 4-byte status at 16 is padded to 24.
OV_AT(WGPUSurfaceTexture, texture, 8); OV_AT(WGPUSurfaceTexture, status, 16);
