/* The C interface of the prebuilt GPU library (libwebgpu_wrapper.so, npm bun-webgpu-linux-x64 0.1.7).
 *
 * No header ships with that binary, so this one is ours, written from the binary's own facts: struct
 * layouts from its debug information, enum values from its formatters, parameter types from its
 * exported entry points. Only the subset the client uses is declared. Every struct's size and field
 * offsets are checked at compile time (webgpu_layout.cpp); a mismatch fails the build instead of
 * corrupting a frame.
 *
 * Include only from .cpp files of the platform and render layers: it is large and C-only. */
#ifndef OV_PLATFORM_WEBGPU_H
#define OV_PLATFORM_WEBGPU_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Scalars and constants ---------------------------------------------------------------- */

typedef uint32_t WGPUBool;
/* The bit-set type for every flag group below. It is 64 bits wide, so each usage, visibility or
   write-mask field takes eight bytes and is aligned to eight in the structs that hold it. */
typedef uint64_t WGPUFlags;

/* SIZE_MAX can never be a real string length, so it is free to act as the marker in
   WGPUStringView::length that tells the library to find the length itself. */
#define WGPU_STRLEN SIZE_MAX
/* Size argument for mapping calls and mapped-range queries: it covers everything from the given
   offset to the end of the buffer. */
#define WGPU_WHOLE_MAP_SIZE SIZE_MAX
/* Size argument for bind group entries and vertex or index buffer bindings, meaning the rest of
   the buffer from the offset. It is 64-bit because those sizes are uint64_t. */
#define WGPU_WHOLE_SIZE UINT64_MAX
/* Marks a 64-bit field of a requested WGPULimits as unset, so the library keeps its default for
   that limit. */
#define WGPU_LIMIT_U64_UNDEFINED UINT64_MAX
/* This and the sentinels below are 32-bit all-ones values, unlike the size-typed ones above,
   because the fields they fill are uint32_t. */
#define WGPU_DEPTH_SLICE_UNDEFINED 0xFFFFFFFFu
/* For a view's mipLevelCount: take every level from baseMipLevel to the texture's last. */
#define WGPU_MIP_LEVEL_COUNT_UNDEFINED 0xFFFFFFFFu
/* For a view's arrayLayerCount: take every layer from baseArrayLayer to the texture's last. */
#define WGPU_ARRAY_LAYER_COUNT_UNDEFINED 0xFFFFFFFFu
/* For bytesPerRow or rowsPerImage in a copy layout when the copy spans a single row or a single
   image, so there is no stride to give. */
#define WGPU_COPY_STRIDE_UNDEFINED 0xFFFFFFFFu
/* Marks a 32-bit field of a requested WGPULimits as unset, so the library keeps its default for
   that limit. */
#define WGPU_LIMIT_U32_UNDEFINED 0xFFFFFFFFu

/* ---- Handles ------------------------------------------------------------------------------- */

typedef struct WGPUInstanceImpl* WGPUInstance;
/* Each handle is a pointer to a struct that is never defined. The handle types therefore differ,
   and passing an adapter where a device is expected fails to compile. A null value is the absent
   or failed handle. Each handle obtained from the library is balanced by the matching Release
   function at the end of this header. */
typedef struct WGPUAdapterImpl* WGPUAdapter;
typedef struct WGPUDeviceImpl* WGPUDevice;
typedef struct WGPUQueueImpl* WGPUQueue;
typedef struct WGPUBufferImpl* WGPUBuffer;
typedef struct WGPUTextureImpl* WGPUTexture;
/* Made from a texture with wgpuTextureCreateView and released on its own, separately from the
   texture it views. */
typedef struct WGPUTextureViewImpl* WGPUTextureView;
typedef struct WGPUSamplerImpl* WGPUSampler;
typedef struct WGPUShaderModuleImpl* WGPUShaderModule;
typedef struct WGPUBindGroupLayoutImpl* WGPUBindGroupLayout;
typedef struct WGPUBindGroupImpl* WGPUBindGroup;
typedef struct WGPUPipelineLayoutImpl* WGPUPipelineLayout;
typedef struct WGPURenderPipelineImpl* WGPURenderPipeline;
typedef struct WGPUCommandEncoderImpl* WGPUCommandEncoder;
typedef struct WGPUCommandBufferImpl* WGPUCommandBuffer;
typedef struct WGPURenderPassEncoderImpl* WGPURenderPassEncoder;
typedef struct WGPUSurfaceImpl* WGPUSurface;
/* The render pass descriptor holds one of these, but nothing in this header creates a query set,
   so callers can only pass null. */
typedef struct WGPUQuerySetImpl* WGPUQuerySet;
/* Only declared, never defined: the render pass descriptor can hold a pointer to it, and with this
   header alone that pointer can only be null. */
struct WGPUPassTimestampWrites;

/* ---- Enums (all 32-bit) -------------------------------------------------------------------- */

#define OV_WGPU_FORCE32(prefix) prefix##_Force32 = 0x7FFFFFFF

/* Tags each chained struct so the library knows which layout follows a next pointer. A struct
   placed in a chain carries the value that matches its own layout, as create_surface does for the
   Xlib source. */
typedef enum WGPUSType {
    WGPUSType_ShaderSourceWGSL = 0x2,
    WGPUSType_SurfaceSourceXlibWindow = 0x6,
    /* Tag for WGPUCompatibilityModeLimits when it is chained into a WGPULimits. */
    WGPUSType_CompatibilityModeLimits = 0x20000,
    WGPUSType_TextureBindingViewDimensionDescriptor = 0x20001,
    /* Tag for WGPUDawnTogglesDescriptor below. */
    WGPUSType_DawnTogglesDescriptor = 0x5000A,
    OV_WGPU_FORCE32(WGPUSType)
} WGPUSType;

/* Undefined is 0, so request options left zero-initialised express no backend preference. */
typedef enum WGPUBackendType {
    WGPUBackendType_Undefined = 0,
    WGPUBackendType_Null = 1,
    WGPUBackendType_WebGPU = 2,
    WGPUBackendType_D3D11 = 3,
    WGPUBackendType_D3D12 = 4,
    WGPUBackendType_Metal = 5,
    WGPUBackendType_Vulkan = 6,
    WGPUBackendType_OpenGL = 7,
    WGPUBackendType_OpenGLES = 8,
    OV_WGPU_FORCE32(WGPUBackendType)
} WGPUBackendType;

typedef enum WGPUFeatureLevel {
    WGPUFeatureLevel_Undefined = 0,
    WGPUFeatureLevel_Compatibility = 1,
    WGPUFeatureLevel_Core = 2,
    OV_WGPU_FORCE32(WGPUFeatureLevel)
} WGPUFeatureLevel;

/* The values start at 1, so a zero in WGPUAdapterInfo::adapterType matches no name here. */
typedef enum WGPUAdapterType {
    WGPUAdapterType_DiscreteGPU = 1,
    WGPUAdapterType_IntegratedGPU = 2,
    WGPUAdapterType_CPU = 3,
    WGPUAdapterType_Unknown = 4,
    OV_WGPU_FORCE32(WGPUAdapterType)
} WGPUAdapterType;

typedef enum WGPUPowerPreference {
    WGPUPowerPreference_Undefined = 0,
    WGPUPowerPreference_LowPower = 1,
    WGPUPowerPreference_HighPerformance = 2,
    OV_WGPU_FORCE32(WGPUPowerPreference)
} WGPUPowerPreference;

/* The numbers are fixed by the library and have gaps (1, then 12, then 18), so values must never
   be renumbered or treated as contiguous. Code must not loop over them or index an array by them. */
typedef enum WGPUTextureFormat {
    WGPUTextureFormat_Undefined = 0,
    WGPUTextureFormat_R8Unorm = 1,
    WGPUTextureFormat_R32Float = 12,
    WGPUTextureFormat_RGBA8Unorm = 18,
    /* One of the two formats is_srgb accepts. choose_format prefers these, so colour written by
       shaders is encoded to sRGB as it is stored. */
    WGPUTextureFormat_RGBA8UnormSrgb = 19,
    WGPUTextureFormat_BGRA8Unorm = 23,
    /* The second format is_srgb accepts. It comes first in choose_format's result only if the
       surface lists it before RGBA8UnormSrgb. */
    WGPUTextureFormat_BGRA8UnormSrgb = 24,
    WGPUTextureFormat_RGBA16Float = 34,
    WGPUTextureFormat_Depth16Unorm = 39,
    WGPUTextureFormat_Depth24Plus = 40,
    WGPUTextureFormat_Depth24PlusStencil8 = 41,
    WGPUTextureFormat_Depth32Float = 42,
    OV_WGPU_FORCE32(WGPUTextureFormat)
} WGPUTextureFormat;

typedef enum WGPUTextureDimension {
    WGPUTextureDimension_Undefined = 0,
    WGPUTextureDimension_1D = 1,
    WGPUTextureDimension_2D = 2,
    WGPUTextureDimension_3D = 3,
    OV_WGPU_FORCE32(WGPUTextureDimension)
} WGPUTextureDimension;

/* Separate from WGPUTextureDimension because one 2D texture can be viewed as 2D, 2DArray or Cube.
   The numbering differs too: 3D is 3 in the texture enum and 6 here. */
typedef enum WGPUTextureViewDimension {
    WGPUTextureViewDimension_Undefined = 0,
    WGPUTextureViewDimension_1D = 1,
    WGPUTextureViewDimension_2D = 2,
    WGPUTextureViewDimension_2DArray = 3,
    WGPUTextureViewDimension_Cube = 4,
    WGPUTextureViewDimension_CubeArray = 5,
    WGPUTextureViewDimension_3D = 6,
    OV_WGPU_FORCE32(WGPUTextureViewDimension)
} WGPUTextureViewDimension;

typedef enum WGPUTextureAspect {
    WGPUTextureAspect_Undefined = 0,
    WGPUTextureAspect_All = 1,
    WGPUTextureAspect_StencilOnly = 2,
    WGPUTextureAspect_DepthOnly = 3,
    OV_WGPU_FORCE32(WGPUTextureAspect)
} WGPUTextureAspect;

/* In this enum and the three binding enums that follow, 0 means BindingNotUsed, not Undefined. A
   zero-initialised bind group layout entry therefore marks all four binding kinds unused, and a
   caller sets only the one that the entry uses. */
typedef enum WGPUTextureSampleType {
    WGPUTextureSampleType_BindingNotUsed = 0,
    /* Undefined (1) is not the same as unused. In standard WebGPU it selects the default for that
       kind of binding. */
    WGPUTextureSampleType_Undefined = 1,
    WGPUTextureSampleType_Float = 2,
    WGPUTextureSampleType_UnfilterableFloat = 3,
    WGPUTextureSampleType_Depth = 4,
    WGPUTextureSampleType_Sint = 5,
    WGPUTextureSampleType_Uint = 6,
    OV_WGPU_FORCE32(WGPUTextureSampleType)
} WGPUTextureSampleType;

typedef enum WGPUSamplerBindingType {
    WGPUSamplerBindingType_BindingNotUsed = 0,
    WGPUSamplerBindingType_Undefined = 1,
    WGPUSamplerBindingType_Filtering = 2,
    WGPUSamplerBindingType_NonFiltering = 3,
    WGPUSamplerBindingType_Comparison = 4,
    OV_WGPU_FORCE32(WGPUSamplerBindingType)
} WGPUSamplerBindingType;

typedef enum WGPUBufferBindingType {
    WGPUBufferBindingType_BindingNotUsed = 0,
    WGPUBufferBindingType_Undefined = 1,
    WGPUBufferBindingType_Uniform = 2,
    WGPUBufferBindingType_Storage = 3,
    WGPUBufferBindingType_ReadOnlyStorage = 4,
    OV_WGPU_FORCE32(WGPUBufferBindingType)
} WGPUBufferBindingType;

typedef enum WGPUStorageTextureAccess {
    WGPUStorageTextureAccess_BindingNotUsed = 0,
    WGPUStorageTextureAccess_Undefined = 1,
    WGPUStorageTextureAccess_WriteOnly = 2,
    WGPUStorageTextureAccess_ReadOnly = 3,
    WGPUStorageTextureAccess_ReadWrite = 4,
    OV_WGPU_FORCE32(WGPUStorageTextureAccess)
} WGPUStorageTextureAccess;

typedef enum WGPUAddressMode {
    WGPUAddressMode_Undefined = 0,
    WGPUAddressMode_ClampToEdge = 1,
    WGPUAddressMode_Repeat = 2,
    WGPUAddressMode_MirrorRepeat = 3,
    OV_WGPU_FORCE32(WGPUAddressMode)
} WGPUAddressMode;

typedef enum WGPUFilterMode {
    WGPUFilterMode_Undefined = 0,
    WGPUFilterMode_Nearest = 1,
    WGPUFilterMode_Linear = 2,
    OV_WGPU_FORCE32(WGPUFilterMode)
} WGPUFilterMode;

typedef enum WGPUMipmapFilterMode {
    WGPUMipmapFilterMode_Undefined = 0,
    WGPUMipmapFilterMode_Nearest = 1,
    WGPUMipmapFilterMode_Linear = 2,
    OV_WGPU_FORCE32(WGPUMipmapFilterMode)
} WGPUMipmapFilterMode;

/* In a sampler, Undefined means no comparison. A comparison sampler needs one of the real
   functions. */
typedef enum WGPUCompareFunction {
    WGPUCompareFunction_Undefined = 0,
    WGPUCompareFunction_Never = 1,
    WGPUCompareFunction_Less = 2,
    WGPUCompareFunction_Equal = 3,
    WGPUCompareFunction_LessEqual = 4,
    WGPUCompareFunction_Greater = 5,
    WGPUCompareFunction_NotEqual = 6,
    WGPUCompareFunction_GreaterEqual = 7,
    WGPUCompareFunction_Always = 8,
    OV_WGPU_FORCE32(WGPUCompareFunction)
} WGPUCompareFunction;

/* An Undefined load op or store op is accepted only for an aspect that the attachment's format
   lacks, such as the stencil ops on a Depth32Float attachment. */
typedef enum WGPULoadOp {
    WGPULoadOp_Undefined = 0,
    WGPULoadOp_Load = 1,
    WGPULoadOp_Clear = 2,
    OV_WGPU_FORCE32(WGPULoadOp)
} WGPULoadOp;

typedef enum WGPUStoreOp {
    WGPUStoreOp_Undefined = 0,
    WGPUStoreOp_Store = 1,
    WGPUStoreOp_Discard = 2,
    OV_WGPU_FORCE32(WGPUStoreOp)
} WGPUStoreOp;

typedef enum WGPUPrimitiveTopology {
    WGPUPrimitiveTopology_Undefined = 0,
    WGPUPrimitiveTopology_PointList = 1,
    WGPUPrimitiveTopology_LineList = 2,
    WGPUPrimitiveTopology_LineStrip = 3,
    WGPUPrimitiveTopology_TriangleList = 4,
    WGPUPrimitiveTopology_TriangleStrip = 5,
    OV_WGPU_FORCE32(WGPUPrimitiveTopology)
} WGPUPrimitiveTopology;

/* List topologies take Undefined as stripIndexFormat. Strip topologies drawn with an index buffer
   need that buffer's format here. */
typedef enum WGPUIndexFormat {
    WGPUIndexFormat_Undefined = 0,
    WGPUIndexFormat_Uint16 = 1,
    WGPUIndexFormat_Uint32 = 2,
    OV_WGPU_FORCE32(WGPUIndexFormat)
} WGPUIndexFormat;

typedef enum WGPUFrontFace {
    WGPUFrontFace_Undefined = 0,
    WGPUFrontFace_CCW = 1,
    WGPUFrontFace_CW = 2,
    OV_WGPU_FORCE32(WGPUFrontFace)
} WGPUFrontFace;

typedef enum WGPUCullMode {
    WGPUCullMode_Undefined = 0,
    WGPUCullMode_None = 1,
    WGPUCullMode_Front = 2,
    WGPUCullMode_Back = 3,
    OV_WGPU_FORCE32(WGPUCullMode)
} WGPUCullMode;

typedef enum WGPUVertexStepMode {
    WGPUVertexStepMode_Undefined = 0,
    WGPUVertexStepMode_Vertex = 1,
    WGPUVertexStepMode_Instance = 2,
    OV_WGPU_FORCE32(WGPUVertexStepMode)
} WGPUVertexStepMode;

/* Only the vertex formats the client uses are named here. The numbers come from the library, which
   is why they have gaps. */
typedef enum WGPUVertexFormat {
    WGPUVertexFormat_Unorm8x4 = 9,
    WGPUVertexFormat_Float32 = 28,
    WGPUVertexFormat_Float32x2 = 29,
    WGPUVertexFormat_Float32x3 = 30,
    WGPUVertexFormat_Float32x4 = 31,
    WGPUVertexFormat_Uint32 = 32,
    WGPUVertexFormat_Uint32x4 = 35,
    OV_WGPU_FORCE32(WGPUVertexFormat)
} WGPUVertexFormat;

typedef enum WGPUBlendOperation {
    WGPUBlendOperation_Undefined = 0,
    WGPUBlendOperation_Add = 1,
    WGPUBlendOperation_Subtract = 2,
    WGPUBlendOperation_ReverseSubtract = 3,
    WGPUBlendOperation_Min = 4,
    WGPUBlendOperation_Max = 5,
    OV_WGPU_FORCE32(WGPUBlendOperation)
} WGPUBlendOperation;

typedef enum WGPUBlendFactor {
    WGPUBlendFactor_Undefined = 0,
    WGPUBlendFactor_Zero = 1,
    WGPUBlendFactor_One = 2,
    WGPUBlendFactor_Src = 3,
    WGPUBlendFactor_OneMinusSrc = 4,
    WGPUBlendFactor_SrcAlpha = 5,
    WGPUBlendFactor_OneMinusSrcAlpha = 6,
    WGPUBlendFactor_Dst = 7,
    WGPUBlendFactor_OneMinusDst = 8,
    WGPUBlendFactor_DstAlpha = 9,
    WGPUBlendFactor_OneMinusDstAlpha = 10,
    WGPUBlendFactor_SrcAlphaSaturated = 11,
    WGPUBlendFactor_Constant = 12,
    WGPUBlendFactor_OneMinusConstant = 13,
    OV_WGPU_FORCE32(WGPUBlendFactor)
} WGPUBlendFactor;

typedef enum WGPUStencilOperation {
    WGPUStencilOperation_Undefined = 0,
    WGPUStencilOperation_Keep = 1,
    WGPUStencilOperation_Zero = 2,
    WGPUStencilOperation_Replace = 3,
    WGPUStencilOperation_Invert = 4,
    WGPUStencilOperation_IncrementClamp = 5,
    WGPUStencilOperation_DecrementClamp = 6,
    WGPUStencilOperation_IncrementWrap = 7,
    WGPUStencilOperation_DecrementWrap = 8,
    OV_WGPU_FORCE32(WGPUStencilOperation)
} WGPUStencilOperation;

/* A three-state flag. Because False is 0, a zero-initialised depth-stencil state turns depth
   writes off instead of leaving them unspecified. */
typedef enum WGPUOptionalBool {
    WGPUOptionalBool_False = 0,
    WGPUOptionalBool_True = 1,
    WGPUOptionalBool_Undefined = 2,
    OV_WGPU_FORCE32(WGPUOptionalBool)
} WGPUOptionalBool;

/* choose_present_mode never returns Undefined. It returns only Fifo, Immediate or Mailbox. */
typedef enum WGPUPresentMode {
    WGPUPresentMode_Undefined = 0,
    WGPUPresentMode_Fifo = 1,
    WGPUPresentMode_FifoRelaxed = 2,
    WGPUPresentMode_Immediate = 3,
    /* The newest frame replaces a frame still waiting in the queue, so there is no tearing and no
       waiting. choose_present_mode picks this first when vsync is off and the surface offers it. */
    WGPUPresentMode_Mailbox = 4,
    OV_WGPU_FORCE32(WGPUPresentMode)
} WGPUPresentMode;

/* plan_surface uses Auto only when the surface lists no alpha mode at all. */
typedef enum WGPUCompositeAlphaMode {
    WGPUCompositeAlphaMode_Auto = 0,
    WGPUCompositeAlphaMode_Opaque = 1,
    WGPUCompositeAlphaMode_Premultiplied = 2,
    WGPUCompositeAlphaMode_Unpremultiplied = 3,
    WGPUCompositeAlphaMode_Inherit = 4,
    OV_WGPU_FORCE32(WGPUCompositeAlphaMode)
} WGPUCompositeAlphaMode;

/* There is no out-of-memory or device-lost value: such a surface condition arrives as Error. */
typedef enum WGPUSurfaceGetCurrentTextureStatus {
    /* The values start at 1. A status of 0 matches no name here, and surface_error maps it to
       OutOfMemory, just as it maps Error. */
    WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal = 1,
    /* The texture is still usable, so surface_error reports no error for this status, the same as
       for SuccessOptimal. */
    WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal = 2,
    WGPUSurfaceGetCurrentTextureStatus_Timeout = 3,
    WGPUSurfaceGetCurrentTextureStatus_Outdated = 4,
    WGPUSurfaceGetCurrentTextureStatus_Lost = 5,
    WGPUSurfaceGetCurrentTextureStatus_Error = 6,
    OV_WGPU_FORCE32(WGPUSurfaceGetCurrentTextureStatus)
} WGPUSurfaceGetCurrentTextureStatus;

/* Success is 1, not 0, so a test written as !status treats success as failure. Compare against
   WGPUStatus_Success, as plan_surface does. */
typedef enum WGPUStatus { WGPUStatus_Success = 1, WGPUStatus_Error = 2, OV_WGPU_FORCE32(WGPUStatus) } WGPUStatus;

/* Like every status enum here, these values start at 1. CallbackCancelled means the callback ran
   without a result, which is what a request made with callback mode 0 gets. */
typedef enum WGPURequestAdapterStatus {
    WGPURequestAdapterStatus_Success = 1,
    WGPURequestAdapterStatus_CallbackCancelled = 2,
    WGPURequestAdapterStatus_Unavailable = 3,
    WGPURequestAdapterStatus_Error = 4,
    OV_WGPU_FORCE32(WGPURequestAdapterStatus)
} WGPURequestAdapterStatus;

typedef enum WGPURequestDeviceStatus {
    WGPURequestDeviceStatus_Success = 1,
    WGPURequestDeviceStatus_CallbackCancelled = 2,
    WGPURequestDeviceStatus_Error = 3,
    OV_WGPU_FORCE32(WGPURequestDeviceStatus)
} WGPURequestDeviceStatus;

typedef enum WGPUMapAsyncStatus {
    WGPUMapAsyncStatus_Success = 1,
    WGPUMapAsyncStatus_CallbackCancelled = 2,
    WGPUMapAsyncStatus_Error = 3,
    WGPUMapAsyncStatus_Aborted = 4,
    OV_WGPU_FORCE32(WGPUMapAsyncStatus)
} WGPUMapAsyncStatus;

typedef enum WGPUQueueWorkDoneStatus {
    WGPUQueueWorkDoneStatus_Success = 1,
    WGPUQueueWorkDoneStatus_CallbackCancelled = 2,
    WGPUQueueWorkDoneStatus_Error = 3,
    OV_WGPU_FORCE32(WGPUQueueWorkDoneStatus)
} WGPUQueueWorkDoneStatus;

typedef enum WGPUPopErrorScopeStatus {
    WGPUPopErrorScopeStatus_Success = 1,
    WGPUPopErrorScopeStatus_CallbackCancelled = 2,
    WGPUPopErrorScopeStatus_Error = 3,
    OV_WGPU_FORCE32(WGPUPopErrorScopeStatus)
} WGPUPopErrorScopeStatus;

typedef enum WGPUCreatePipelineAsyncStatus {
    WGPUCreatePipelineAsyncStatus_Success = 1,
    WGPUCreatePipelineAsyncStatus_CallbackCancelled = 2,
    WGPUCreatePipelineAsyncStatus_ValidationError = 3,
    WGPUCreatePipelineAsyncStatus_InternalError = 4,
    OV_WGPU_FORCE32(WGPUCreatePipelineAsyncStatus)
} WGPUCreatePipelineAsyncStatus;

/* 0 is not a valid mode: a request made with it is cancelled. */
typedef enum WGPUCallbackMode {
    /* In standard WebGPU, WaitAnyOnly callbacks run only inside wgpuInstanceWaitAny for their
       future. AllowProcessEvents callbacks also run inside wgpuInstanceProcessEvents.
       AllowSpontaneous callbacks may run at any point, on any thread. */
    WGPUCallbackMode_WaitAnyOnly = 1,
    WGPUCallbackMode_AllowProcessEvents = 2,
    WGPUCallbackMode_AllowSpontaneous = 3,
    OV_WGPU_FORCE32(WGPUCallbackMode)
} WGPUCallbackMode;

/* TimedOut is returned when the timeout passes before a future completes. With a timeout of 0,
   that happens at once if nothing is done yet. */
typedef enum WGPUWaitStatus {
    WGPUWaitStatus_Success = 1,
    WGPUWaitStatus_TimedOut = 2,
    WGPUWaitStatus_Error = 3,
    OV_WGPU_FORCE32(WGPUWaitStatus)
} WGPUWaitStatus;

/* NoError is 1. A popped error scope reports it when nothing was caught inside the scope. */
typedef enum WGPUErrorType {
    WGPUErrorType_NoError = 1,
    WGPUErrorType_Validation = 2,
    WGPUErrorType_OutOfMemory = 3,
    WGPUErrorType_Internal = 4,
    WGPUErrorType_Unknown = 5,
    OV_WGPU_FORCE32(WGPUErrorType)
} WGPUErrorType;

/* The filter given to wgpuDevicePushErrorScope. Each scope catches only errors of its own kind,
   and scopes are popped in the reverse order of their pushes. */
typedef enum WGPUErrorFilter {
    WGPUErrorFilter_Validation = 1,
    WGPUErrorFilter_OutOfMemory = 2,
    WGPUErrorFilter_Internal = 3,
    OV_WGPU_FORCE32(WGPUErrorFilter)
} WGPUErrorFilter;

/* The values start at 1. Destroyed is the reason given after wgpuDeviceDestroy, and FailedCreation
   means the device never came into being. */
typedef enum WGPUDeviceLostReason {
    WGPUDeviceLostReason_Unknown = 1,
    WGPUDeviceLostReason_Destroyed = 2,
    WGPUDeviceLostReason_CallbackCancelled = 3,
    WGPUDeviceLostReason_FailedCreation = 4,
    OV_WGPU_FORCE32(WGPUDeviceLostReason)
} WGPUDeviceLostReason;

/* The client needs no optional feature; only the type is declared. */
typedef enum WGPUFeatureName {
    WGPUFeatureName_CoreFeaturesAndLimits = 18,
    OV_WGPU_FORCE32(WGPUFeatureName)
} WGPUFeatureName;

#undef OV_WGPU_FORCE32

/* ---- Flags (all 64-bit) -------------------------------------------------------------------- */

typedef WGPUFlags WGPUBufferUsage;
/* Usage bits are ORed together when a buffer is created, and a buffer may only be used in the ways
   named there. In standard WebGPU, MapRead combines only with CopyDst, and MapWrite only with
   CopySrc. */
static const WGPUBufferUsage WGPUBufferUsage_None = 0x0;
static const WGPUBufferUsage WGPUBufferUsage_MapRead = 0x1;
static const WGPUBufferUsage WGPUBufferUsage_MapWrite = 0x2;
static const WGPUBufferUsage WGPUBufferUsage_CopySrc = 0x4;
static const WGPUBufferUsage WGPUBufferUsage_CopyDst = 0x8;
static const WGPUBufferUsage WGPUBufferUsage_Index = 0x10;
static const WGPUBufferUsage WGPUBufferUsage_Vertex = 0x20;
static const WGPUBufferUsage WGPUBufferUsage_Uniform = 0x40;
static const WGPUBufferUsage WGPUBufferUsage_Storage = 0x80;
static const WGPUBufferUsage WGPUBufferUsage_Indirect = 0x100;
static const WGPUBufferUsage WGPUBufferUsage_QueryResolve = 0x200;

/* RenderAttachment (0x10) is the only usage that plan_surface requests for the swap-chain texture. */
typedef WGPUFlags WGPUTextureUsage;
static const WGPUTextureUsage WGPUTextureUsage_None = 0x0;
static const WGPUTextureUsage WGPUTextureUsage_CopySrc = 0x1;
static const WGPUTextureUsage WGPUTextureUsage_CopyDst = 0x2;
static const WGPUTextureUsage WGPUTextureUsage_TextureBinding = 0x4;
static const WGPUTextureUsage WGPUTextureUsage_StorageBinding = 0x8;
static const WGPUTextureUsage WGPUTextureUsage_RenderAttachment = 0x10;
static const WGPUTextureUsage WGPUTextureUsage_TransientAttachment = 0x20;
static const WGPUTextureUsage WGPUTextureUsage_StorageAttachment = 0x40;

/* Visibility mask for bind group layout entries. For example, Vertex | Fragment = 0x3 exposes a
   binding to both stages. */
typedef WGPUFlags WGPUShaderStage;
static const WGPUShaderStage WGPUShaderStage_None = 0x0;
static const WGPUShaderStage WGPUShaderStage_Vertex = 0x1;
static const WGPUShaderStage WGPUShaderStage_Fragment = 0x2;
static const WGPUShaderStage WGPUShaderStage_Compute = 0x4;

/* All = 0xF, which is Red | Green | Blue | Alpha = 1 + 2 + 4 + 8. */
typedef WGPUFlags WGPUColorWriteMask;
static const WGPUColorWriteMask WGPUColorWriteMask_None = 0x0;
static const WGPUColorWriteMask WGPUColorWriteMask_Red = 0x1;
static const WGPUColorWriteMask WGPUColorWriteMask_Green = 0x2;
static const WGPUColorWriteMask WGPUColorWriteMask_Blue = 0x4;
static const WGPUColorWriteMask WGPUColorWriteMask_Alpha = 0x8;
static const WGPUColorWriteMask WGPUColorWriteMask_All = 0xF;

/* The mode passed to wgpuBufferMapAsync. It must match the buffer's usage: Read needs MapRead, and
   Write needs MapWrite. */
typedef WGPUFlags WGPUMapMode;
static const WGPUMapMode WGPUMapMode_None = 0x0;
static const WGPUMapMode WGPUMapMode_Read = 0x1;
static const WGPUMapMode WGPUMapMode_Write = 0x2;

/* ---- Basics -------------------------------------------------------------------------------- */

/* {NULL, WGPU_STRLEN} is absent; {p, WGPU_STRLEN} is NUL-terminated; {NULL, 0} is the EMPTY string. */
typedef struct WGPUStringView {
    const char* data;
    size_t length;
} WGPUStringView;

/* The link in an extension chain. A chained struct embeds this as its first member, so that
   member's address can stand in a nextInChain. sType names the struct that follows, and a null
   next ends the list. */
typedef struct WGPUChainedStruct {
    struct WGPUChainedStruct* next;
    WGPUSType sType;
} WGPUChainedStruct;

/* Identifies one pending asynchronous operation. The request functions return it, and
   wgpuInstanceWaitAny takes it inside a WGPUFutureWaitInfo. */
typedef struct WGPUFuture {
    uint64_t id;
} WGPUFuture;

typedef struct WGPUFutureWaitInfo {
    WGPUFuture future;
    /* Set to nonzero by wgpuInstanceWaitAny once that future's callback has run. */
    WGPUBool completed;
} WGPUFutureWaitInfo;

/* ---- Callbacks ----------------------------------------------------------------------------- */

typedef void (*WGPURequestAdapterCallback)(WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView message,
                                           void* userdata1, void* userdata2);
/* Each callback receives userdata1 and userdata2 from its callback info unchanged and in that
   order. Any state the callback needs must reach it through those two pointers. */
typedef void (*WGPURequestDeviceCallback)(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message,
                                          void* userdata1, void* userdata2);
/* This callback and the uncaptured-error callback receive a pointer to the device handle, not the
   handle itself. */
typedef void (*WGPUDeviceLostCallback)(const WGPUDevice* device, WGPUDeviceLostReason reason, WGPUStringView message,
                                       void* userdata1, void* userdata2);
typedef void (*WGPUUncapturedErrorCallback)(const WGPUDevice* device, WGPUErrorType type, WGPUStringView message,
                                            void* userdata1, void* userdata2);
/* There is no buffer argument, so the callback learns which buffer was mapped only through its
   user data. */
typedef void (*WGPUBufferMapCallback)(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1,
                                      void* userdata2);
/* This build passes a message here too; leaving it out shifts the user data. */
typedef void (*WGPUQueueWorkDoneCallback)(WGPUQueueWorkDoneStatus status, WGPUStringView message, void* userdata1,
                                          void* userdata2);
/* type is NoError when the popped scope caught nothing. status reports whether the pop itself
   worked. */
typedef void (*WGPUPopErrorScopeCallback)(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message,
                                          void* userdata1, void* userdata2);
typedef void (*WGPUCreateRenderPipelineAsyncCallback)(WGPUCreatePipelineAsyncStatus status, WGPURenderPipeline pipeline,
                                                      WGPUStringView message, void* userdata1, void* userdata2);

/* Every callback info below has one layout (40 bytes); only the callback type differs. Passed by value. */
#define OV_WGPU_CALLBACK_INFO(Name, Callback) \
    typedef struct Name {                     \
        WGPUChainedStruct* nextInChain;       \
        WGPUCallbackMode mode;                \
        Callback callback;                    \
        void* userdata1;                      \
        void* userdata2;                      \
    } Name

/* A callback info is passed by value, so it may live on the caller's stack. Only what the
   user-data pointers point to has to outlive the call. The mode must be set explicitly, since 0
   cancels the request. */
OV_WGPU_CALLBACK_INFO(WGPURequestAdapterCallbackInfo, WGPURequestAdapterCallback);
OV_WGPU_CALLBACK_INFO(WGPURequestDeviceCallbackInfo, WGPURequestDeviceCallback);
OV_WGPU_CALLBACK_INFO(WGPUDeviceLostCallbackInfo, WGPUDeviceLostCallback);
OV_WGPU_CALLBACK_INFO(WGPUBufferMapCallbackInfo, WGPUBufferMapCallback);
OV_WGPU_CALLBACK_INFO(WGPUQueueWorkDoneCallbackInfo, WGPUQueueWorkDoneCallback);
OV_WGPU_CALLBACK_INFO(WGPUPopErrorScopeCallbackInfo, WGPUPopErrorScopeCallback);
OV_WGPU_CALLBACK_INFO(WGPUCreateRenderPipelineAsyncCallbackInfo, WGPUCreateRenderPipelineAsyncCallback);
#undef OV_WGPU_CALLBACK_INFO

/* The one callback info without a mode: it is called synchronously inside the failing call. */
typedef struct WGPUUncapturedErrorCallbackInfo {
    /* Set once in WGPUDeviceDescriptor. Because the callback runs inside the call that failed, its
       user data must be valid whenever device calls are made. */
    WGPUChainedStruct* nextInChain;
    WGPUUncapturedErrorCallback callback;
    void* userdata1;
    void* userdata2;
} WGPUUncapturedErrorCallbackInfo;

/* ---- Instance, adapter, device ------------------------------------------------------------- */

typedef struct WGPUInstanceCapabilities {
    WGPUChainedStruct* nextInChain;
    /* Must be nonzero for wgpuInstanceWaitAny to accept a timeout greater than 0. */
    WGPUBool timedWaitAnyEnable;
    size_t timedWaitAnyMaxCount; /* at most 64, or instance creation fails */
} WGPUInstanceCapabilities;

typedef struct WGPUInstanceDescriptor {
    WGPUChainedStruct* nextInChain;
    /* Held by value, not through a pointer, so the requested capabilities sit directly in the
       descriptor. */
    WGPUInstanceCapabilities capabilities;
} WGPUInstanceDescriptor;

typedef struct WGPUDawnTogglesDescriptor {
    /* An embedded chain header, not a pointer. The address of this struct is what goes into
       another struct's nextInChain. */
    WGPUChainedStruct chain;
    /* Each count gives the length of the array of C strings that follows it. A count of 0 with a
       null array leaves that list empty. */
    size_t enabledToggleCount;
    const char* const* enabledToggles;
    size_t disabledToggleCount;
    const char* const* disabledToggles;
} WGPUDawnTogglesDescriptor;

typedef struct WGPURequestAdapterOptions {
    WGPUChainedStruct* nextInChain;
    WGPUFeatureLevel featureLevel;
    WGPUPowerPreference powerPreference;
    /* Nonzero asks for the library's fallback (software) adapter instead of a hardware one. */
    WGPUBool forceFallbackAdapter;
    WGPUBackendType backendType;
    /* A non-null surface limits the choice to adapters that can present to it. */
    WGPUSurface compatibleSurface;
} WGPURequestAdapterOptions;

typedef struct WGPUAdapterInfo {
    WGPUChainedStruct* nextInChain;
    /* The four strings are filled by wgpuAdapterGetInfo and stay owned by the library until
       wgpuAdapterInfoFreeMembers releases them. */
    WGPUStringView vendor;
    WGPUStringView architecture;
    WGPUStringView device;
    WGPUStringView description;
    WGPUBackendType backendType;
    WGPUAdapterType adapterType;
    uint32_t vendorID;
    uint32_t deviceID;
    uint32_t subgroupMinSize;
    uint32_t subgroupMaxSize;
} WGPUAdapterInfo;

typedef struct WGPULimits {
    /* Filled by wgpuAdapterGetLimits or wgpuDeviceGetLimits. When passed as requiredLimits, any
       field left at the U32 or U64 undefined sentinel keeps the default for that limit. */
    WGPUChainedStruct* nextInChain;
    uint32_t maxTextureDimension1D;
    uint32_t maxTextureDimension2D;
    uint32_t maxTextureDimension3D;
    uint32_t maxTextureArrayLayers;
    uint32_t maxBindGroups;
    uint32_t maxBindGroupsPlusVertexBuffers;
    uint32_t maxBindingsPerBindGroup;
    uint32_t maxDynamicUniformBuffersPerPipelineLayout;
    uint32_t maxDynamicStorageBuffersPerPipelineLayout;
    uint32_t maxSampledTexturesPerShaderStage;
    uint32_t maxSamplersPerShaderStage;
    uint32_t maxStorageBuffersPerShaderStage;
    uint32_t maxStorageTexturesPerShaderStage;
    uint32_t maxUniformBuffersPerShaderStage;
    /* The two 64-bit sizes start at offset 64 on a 64-bit target. That offset comes from 8 bytes
       for the pointer plus 14 four-byte fields, so no padding is needed before them. */
    uint64_t maxUniformBufferBindingSize;
    uint64_t maxStorageBufferBindingSize;
    uint32_t minUniformBufferOffsetAlignment;
    uint32_t minStorageBufferOffsetAlignment;
    uint32_t maxVertexBuffers;
    /* On a 64-bit target this field sits at offset 96, not 92. The four bytes after
       maxVertexBuffers are padding that gives it 8-byte alignment, so inserting or moving a 32-bit
       field shifts every offset after it. */
    uint64_t maxBufferSize;
    uint32_t maxVertexAttributes;
    uint32_t maxVertexBufferArrayStride;
    uint32_t maxInterStageShaderVariables;
    uint32_t maxColorAttachments;
    uint32_t maxColorAttachmentBytesPerSample;
    uint32_t maxComputeWorkgroupStorageSize;
    uint32_t maxComputeInvocationsPerWorkgroup;
    uint32_t maxComputeWorkgroupSizeX;
    uint32_t maxComputeWorkgroupSizeY;
    uint32_t maxComputeWorkgroupSizeZ;
    uint32_t maxComputeWorkgroupsPerDimension;
    uint32_t maxImmediateSize;
} WGPULimits;

/* Chained into WGPULimits (sType 0x20000): the only way to read or request these four limits. */
typedef struct WGPUCompatibilityModeLimits {
    /* An embedded header whose sType is CompatibilityModeLimits. Its address goes into
       WGPULimits::nextInChain. */
    WGPUChainedStruct chain;
    uint32_t maxStorageBuffersInVertexStage;
    uint32_t maxStorageTexturesInVertexStage;
    uint32_t maxStorageBuffersInFragmentStage;
    uint32_t maxStorageTexturesInFragmentStage;
} WGPUCompatibilityModeLimits;

/* Its layout, a chain pointer followed by a label, is also used for the typedefs below, because
   each of those descriptors carries nothing else. */
typedef struct WGPUQueueDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
} WGPUQueueDescriptor;
typedef WGPUQueueDescriptor WGPUShaderModuleDescriptor;
typedef WGPUQueueDescriptor WGPUCommandEncoderDescriptor;
typedef WGPUQueueDescriptor WGPUCommandBufferDescriptor;
/* A surface descriptor carries only a label. The window source goes into its chain, as
   create_surface does with the Xlib source. */
typedef WGPUQueueDescriptor WGPUSurfaceDescriptor;

typedef struct WGPUDeviceDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    /* The count of entries in requiredFeatures. Device creation fails if a requested feature is
       one the adapter lacks. */
    size_t requiredFeatureCount;
    const WGPUFeatureName* requiredFeatures;
    /* Null asks for the default limits. */
    const WGPULimits* requiredLimits;
    /* Held by value. wgpuDeviceGetQueue returns the queue this describes. */
    WGPUQueueDescriptor defaultQueue;
    /* Both handlers are supplied here, at device creation, and are held by value. */
    WGPUDeviceLostCallbackInfo deviceLostCallbackInfo;
    WGPUUncapturedErrorCallbackInfo uncapturedErrorCallbackInfo;
} WGPUDeviceDescriptor;

/* ---- Resources and binding ----------------------------------------------------------------- */

typedef struct WGPUExtent3D {
    uint32_t width;
    uint32_t height;
    /* The layer count for 2D textures or the depth for 3D textures. A single 2D image uses 1. */
    uint32_t depthOrArrayLayers;
} WGPUExtent3D;

typedef struct WGPUOrigin3D {
    uint32_t x;
    uint32_t y;
    uint32_t z;
} WGPUOrigin3D;

typedef struct WGPUBufferDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUBufferUsage usage;
    uint64_t size;
    WGPUBool mappedAtCreation; /* then size must be a multiple of 4 */
} WGPUBufferDescriptor;

typedef struct WGPUTextureDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    /* Fixed at creation. A texture cannot later be used for anything not named here, such as being
       bound when it has only RenderAttachment. */
    WGPUTextureUsage usage;
    WGPUTextureDimension dimension;
    WGPUExtent3D size;
    WGPUTextureFormat format;
    /* At least 1. WGPU_MIP_LEVEL_COUNT_UNDEFINED belongs to view descriptors, not to this field. */
    uint32_t mipLevelCount;
    uint32_t sampleCount;
    /* Extra formats that views of this texture may use. A count of 0 with null allows only the
       texture's own format. */
    size_t viewFormatCount;
    const WGPUTextureFormat* viewFormats;
} WGPUTextureDescriptor;

typedef struct WGPUTextureViewDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    /* An Undefined format or dimension in a view descriptor takes the value from the texture
       itself. */
    WGPUTextureFormat format;
    WGPUTextureViewDimension dimension;
    uint32_t baseMipLevel;
    uint32_t mipLevelCount;
    uint32_t baseArrayLayer;
    uint32_t arrayLayerCount;
    WGPUTextureAspect aspect;
    /* None takes the texture's own usages. Otherwise it must be a subset of those usages. */
    WGPUTextureUsage usage;
} WGPUTextureViewDescriptor;

typedef struct WGPUSamplerDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUAddressMode addressModeU;
    WGPUAddressMode addressModeV;
    WGPUAddressMode addressModeW;
    WGPUFilterMode magFilter;
    WGPUFilterMode minFilter;
    WGPUMipmapFilterMode mipmapFilter;
    /* Together with lodMaxClamp, this bounds which mip levels sampling may reach. */
    float lodMinClamp;
    float lodMaxClamp; /* 0 silently pins sampling to mip 0 */
    WGPUCompareFunction compare;
    uint16_t maxAnisotropy; /* at least 1 */
} WGPUSamplerDescriptor;

typedef struct WGPUShaderSourceWGSL {
    WGPUChainedStruct chain;
    /* A string view, so the code may be given with a count or as NUL-terminated text. The struct's
       address goes into a shader module descriptor's chain, with sType ShaderSourceWGSL. */
    WGPUStringView code;
} WGPUShaderSourceWGSL;

typedef struct WGPUBufferBindingLayout {
    WGPUChainedStruct* nextInChain;
    WGPUBufferBindingType type;
    /* When nonzero, wgpuRenderPassEncoderSetBindGroup must pass an offset for this binding each
       time. */
    WGPUBool hasDynamicOffset;
    /* 0 leaves the size check until draw time. Otherwise, a bound range smaller than this is
       rejected. */
    uint64_t minBindingSize;
} WGPUBufferBindingLayout;

typedef struct WGPUSamplerBindingLayout {
    WGPUChainedStruct* nextInChain;
    WGPUSamplerBindingType type;
} WGPUSamplerBindingLayout;

typedef struct WGPUTextureBindingLayout {
    WGPUChainedStruct* nextInChain;
    WGPUTextureSampleType sampleType;
    WGPUTextureViewDimension viewDimension;
    WGPUBool multisampled;
} WGPUTextureBindingLayout;

typedef struct WGPUStorageTextureBindingLayout {
    WGPUChainedStruct* nextInChain;
    WGPUStorageTextureAccess access;
    WGPUTextureFormat format;
    WGPUTextureViewDimension viewDimension;
} WGPUStorageTextureBindingLayout;

typedef struct WGPUBindGroupLayoutEntry {
    WGPUChainedStruct* nextInChain;
    uint32_t binding;
    WGPUShaderStage visibility;
    /* 0 for a single binding that is not an array. */
    uint32_t bindingArraySize;
    /* Exactly one of these four sub-layouts describes the binding. The other three keep the
       BindingNotUsed zero value. */
    WGPUBufferBindingLayout buffer;
    WGPUSamplerBindingLayout sampler;
    WGPUTextureBindingLayout texture;
    WGPUStorageTextureBindingLayout storageTexture;
} WGPUBindGroupLayoutEntry;

typedef struct WGPUBindGroupLayoutDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    size_t entryCount;
    const WGPUBindGroupLayoutEntry* entries;
} WGPUBindGroupLayoutDescriptor;

/* Fill only the member that matches the layout entry. For a buffer, set buffer with offset and
   size (WGPU_WHOLE_SIZE means the rest of the buffer). Otherwise set sampler or textureView, and
   leave the remaining members null. */
typedef struct WGPUBindGroupEntry {
    WGPUChainedStruct* nextInChain;
    uint32_t binding;
    WGPUBuffer buffer;
    uint64_t offset;
    uint64_t size;
    WGPUSampler sampler;
    WGPUTextureView textureView;
} WGPUBindGroupEntry;

typedef struct WGPUBindGroupDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUBindGroupLayout layout;
    size_t entryCount;
    const WGPUBindGroupEntry* entries;
} WGPUBindGroupDescriptor;

typedef struct WGPUPipelineLayoutDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    size_t bindGroupLayoutCount;
    const WGPUBindGroupLayout* bindGroupLayouts;
    /* Bytes of immediate data the pipelines using this layout may receive. 0 means none. */
    uint32_t immediateSize;
} WGPUPipelineLayoutDescriptor;

/* ---- Render pipeline ----------------------------------------------------------------------- */

typedef struct WGPUConstantEntry {
    WGPUChainedStruct* nextInChain;
    WGPUStringView key;
    /* A double for every constant type. The library converts the value to the type the shader
       declares. */
    double value;
} WGPUConstantEntry;

typedef struct WGPUVertexAttribute {
    WGPUChainedStruct* nextInChain;
    WGPUVertexFormat format;
    /* The attribute's byte offset within one stride of its vertex buffer. */
    uint64_t offset;
    uint32_t shaderLocation;
} WGPUVertexAttribute;

typedef struct WGPUVertexBufferLayout {
    WGPUChainedStruct* nextInChain;
    WGPUVertexStepMode stepMode;
    /* The bytes between consecutive elements for this buffer, stepping per vertex or per instance
       according to stepMode. */
    uint64_t arrayStride;
    size_t attributeCount;
    const WGPUVertexAttribute* attributes;
} WGPUVertexBufferLayout;

typedef struct WGPUVertexState {
    WGPUChainedStruct* nextInChain;
    WGPUShaderModule module;
    WGPUStringView entryPoint; /* {NULL, 0} is the empty name and fails */
    size_t constantCount;
    const WGPUConstantEntry* constants;
    size_t bufferCount;
    const WGPUVertexBufferLayout* buffers;
} WGPUVertexState;

typedef struct WGPUPrimitiveState {
    WGPUChainedStruct* nextInChain;
    WGPUPrimitiveTopology topology;
    /* Leave Undefined for list topologies. */
    WGPUIndexFormat stripIndexFormat;
    WGPUFrontFace frontFace;
    WGPUCullMode cullMode;
    /* When nonzero, depth clipping is turned off. This needs a device feature, and none is
       declared here. */
    WGPUBool unclippedDepth;
} WGPUPrimitiveState;

typedef struct WGPUStencilFaceState {
    WGPUCompareFunction compare;
    WGPUStencilOperation failOp;
    WGPUStencilOperation depthFailOp;
    WGPUStencilOperation passOp;
} WGPUStencilFaceState;

typedef struct WGPUDepthStencilState {
    WGPUChainedStruct* nextInChain;
    WGPUTextureFormat format;
    /* Set True or False explicitly whenever depth is tested or written. */
    WGPUOptionalBool depthWriteEnabled;
    WGPUCompareFunction depthCompare;
    WGPUStencilFaceState stencilFront;
    WGPUStencilFaceState stencilBack;
    /* The bits of the stencil value that are compared. 0xFFFFFFFF uses all of them, while 0 masks
       every bit away before the compare. */
    uint32_t stencilReadMask;
    uint32_t stencilWriteMask;
    /* A constant offset added to each fragment's depth. It is scaled by depthBiasSlopeScale and
       limited by depthBiasClamp. */
    int32_t depthBias;
    float depthBiasSlopeScale;
    float depthBiasClamp;
} WGPUDepthStencilState;

typedef struct WGPUMultisampleState {
    WGPUChainedStruct* nextInChain;
    uint32_t count; /* 1 or 4: the only counts every backend accepts */
    uint32_t mask;  /* 0 silently draws nothing: use 0xFFFFFFFF */
    WGPUBool alphaToCoverageEnabled;
} WGPUMultisampleState;

typedef struct WGPUBlendComponent {
    WGPUBlendOperation operation;
    WGPUBlendFactor srcFactor;
    WGPUBlendFactor dstFactor;
} WGPUBlendComponent;

typedef struct WGPUBlendState {
    WGPUBlendComponent color;
    WGPUBlendComponent alpha;
} WGPUBlendState;

typedef struct WGPUColorTargetState {
    WGPUChainedStruct* nextInChain;
    WGPUTextureFormat format;
    /* Null means no blending, so fragment output replaces what is in the target. */
    const WGPUBlendState* blend;
    WGPUColorWriteMask writeMask; /* 0 silently writes nothing */
} WGPUColorTargetState;

typedef struct WGPUFragmentState {
    WGPUChainedStruct* nextInChain;
    WGPUShaderModule module;
    /* Follows the same rule as the vertex entry point: {NULL, 0} fails. In standard WebGPU, the
       absent view {NULL, WGPU_STRLEN} lets the library use the module's only fragment entry point. */
    WGPUStringView entryPoint;
    size_t constantCount;
    const WGPUConstantEntry* constants;
    size_t targetCount;
    const WGPUColorTargetState* targets;
} WGPUFragmentState;

typedef struct WGPURenderPipelineDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUPipelineLayout layout;
    WGPUVertexState vertex;
    WGPUPrimitiveState primitive;
    /* Null means the pipeline has no depth or stencil state. Such a pipeline is used in passes
       that have no depth attachment. */
    const WGPUDepthStencilState* depthStencil;
    WGPUMultisampleState multisample;
    /* Null gives a pipeline without a fragment stage, one that writes only depth. */
    const WGPUFragmentState* fragment;
} WGPURenderPipelineDescriptor;

/* ---- Commands, passes, copies -------------------------------------------------------------- */

typedef struct WGPUColor {
    /* Doubles, not floats. The library converts them to the attachment's format. */
    double r;
    double g;
    double b;
    double a;
} WGPUColor;

typedef struct WGPURenderPassColorAttachment {
    WGPUChainedStruct* nextInChain;
    WGPUTextureView view;
    uint32_t depthSlice; /* WGPU_DEPTH_SLICE_UNDEFINED for 2D views */
    /* Non-null only when view is multisampled. At the end of the pass the samples are resolved
       into this view. */
    WGPUTextureView resolveTarget;
    WGPULoadOp loadOp;
    WGPUStoreOp storeOp;
    /* Read only when loadOp is Clear. */
    WGPUColor clearValue;
} WGPURenderPassColorAttachment;

typedef struct WGPURenderPassDepthStencilAttachment {
    WGPUChainedStruct* nextInChain;
    WGPUTextureView view;
    WGPULoadOp depthLoadOp;
    WGPUStoreOp depthStoreOp;
    float depthClearValue; /* 0 silently makes Less reject everything */
    /* When nonzero, the pass only reads depth, and the depth load and store ops stay Undefined. */
    WGPUBool depthReadOnly;
    WGPULoadOp stencilLoadOp;
    WGPUStoreOp stencilStoreOp;
    uint32_t stencilClearValue;
    WGPUBool stencilReadOnly;
} WGPURenderPassDepthStencilAttachment;

typedef struct WGPURenderPassDescriptor {
    WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    size_t colorAttachmentCount;
    const WGPURenderPassColorAttachment* colorAttachments;
    const WGPURenderPassDepthStencilAttachment* depthStencilAttachment;
    /* Null with this header, since nothing here creates a query set. */
    WGPUQuerySet occlusionQuerySet;
    const struct WGPUPassTimestampWrites* timestampWrites;
} WGPURenderPassDescriptor;

typedef struct WGPUTexelCopyBufferLayout {
    /* Where the texel data starts in the source data or buffer. */
    uint64_t offset;
    uint32_t bytesPerRow;  /* tight for queue writes; a multiple of 256 for buffer copies */
    uint32_t rowsPerImage; /* the row count, or WGPU_COPY_STRIDE_UNDEFINED */
} WGPUTexelCopyBufferLayout;

typedef struct WGPUTexelCopyBufferInfo {
    WGPUTexelCopyBufferLayout layout;
    WGPUBuffer buffer;
} WGPUTexelCopyBufferInfo;

typedef struct WGPUTexelCopyTextureInfo {
    WGPUTexture texture;
    uint32_t mipLevel;
    /* The texel where the copy starts. z is the array layer for 2D textures. */
    WGPUOrigin3D origin;
    /* All copies every aspect present. A combined depth-stencil texture needs DepthOnly or
       StencilOnly to copy. */
    WGPUTextureAspect aspect;
} WGPUTexelCopyTextureInfo;

/* ---- Surface ------------------------------------------------------------------------------- */

/* The only surface source this build accepts (XCB and Wayland sources are rejected). */
typedef struct WGPUSurfaceSourceXlibWindow {
    WGPUChainedStruct chain;
    void* display; /* Xlib Display* */
    /* The Xlib window ID, held in 64 bits. create_surface passes it straight from XlibHandles. */
    uint64_t window;
} WGPUSurfaceSourceXlibWindow;

typedef struct WGPUSurfaceCapabilities {
    WGPUChainedStruct* nextInChain;
    WGPUTextureUsage usages;
    /* The three arrays below belong to the library until wgpuSurfaceCapabilitiesFreeMembers, and
       their pointers must not be read after that call. plan_surface copies the present modes
       before it frees them. */
    size_t formatCount;
    const WGPUTextureFormat* formats;
    size_t presentModeCount;
    const WGPUPresentMode* presentModes;
    size_t alphaModeCount;
    const WGPUCompositeAlphaMode* alphaModes;
} WGPUSurfaceCapabilities;

/* No maximum-frame-latency field exists in this build. */
typedef struct WGPUSurfaceConfiguration {
    WGPUChainedStruct* nextInChain;
    WGPUDevice device;
    WGPUTextureFormat format;
    WGPUTextureUsage usage;
    uint32_t width;
    uint32_t height;
    /* Extra formats that views of the surface texture may use. plan_surface leaves this at 0 and
       null. */
    size_t viewFormatCount;
    const WGPUTextureFormat* viewFormats;
    WGPUCompositeAlphaMode alphaMode;
    WGPUPresentMode presentMode;
} WGPUSurfaceConfiguration;

typedef struct WGPUSurfaceTexture {
    WGPUChainedStruct* nextInChain;
    /* Valid only when status is SuccessOptimal or SuccessSuboptimal. */
    WGPUTexture texture;
    WGPUSurfaceGetCurrentTextureStatus status;
} WGPUSurfaceTexture;

/* ---- Functions ----------------------------------------------------------------------------- */

WGPUInstance wgpuCreateInstance(const WGPUInstanceDescriptor* descriptor);
/* Fills the caller's struct with the timed-wait support that an instance descriptor may request. */
WGPUStatus wgpuGetInstanceCapabilities(WGPUInstanceCapabilities* capabilities);
WGPUFuture wgpuInstanceRequestAdapter(WGPUInstance instance, const WGPURequestAdapterOptions* options,
                                      WGPURequestAdapterCallbackInfo callbackInfo);
/* A timeout of 0 polls without blocking. Each entry whose future has finished gets its completed
   flag set. */
WGPUWaitStatus wgpuInstanceWaitAny(WGPUInstance instance, size_t futureCount, WGPUFutureWaitInfo* futures,
                                   uint64_t timeoutNS);
/* Runs the ready callbacks whose mode is AllowProcessEvents or AllowSpontaneous. */
void wgpuInstanceProcessEvents(WGPUInstance instance);
WGPUSurface wgpuInstanceCreateSurface(WGPUInstance instance, const WGPUSurfaceDescriptor* descriptor);

WGPUStatus wgpuAdapterGetInfo(WGPUAdapter adapter, WGPUAdapterInfo* info);
/* Takes the struct by value and releases only the strings it points to. The struct itself,
   typically on the caller's stack, is not freed. */
void wgpuAdapterInfoFreeMembers(WGPUAdapterInfo info);
WGPUStatus wgpuAdapterGetLimits(WGPUAdapter adapter, WGPULimits* limits);
WGPUBool wgpuAdapterHasFeature(WGPUAdapter adapter, WGPUFeatureName feature);
WGPUFuture wgpuAdapterRequestDevice(WGPUAdapter adapter, const WGPUDeviceDescriptor* descriptor,
                                    WGPURequestDeviceCallbackInfo callbackInfo);

WGPUStatus wgpuDeviceGetLimits(WGPUDevice device, WGPULimits* limits);
/* The returned queue reference is later given up with wgpuQueueRelease. */
WGPUQueue wgpuDeviceGetQueue(WGPUDevice device);
WGPUBuffer wgpuDeviceCreateBuffer(WGPUDevice device, const WGPUBufferDescriptor* descriptor);
WGPUTexture wgpuDeviceCreateTexture(WGPUDevice device, const WGPUTextureDescriptor* descriptor);
WGPUSampler wgpuDeviceCreateSampler(WGPUDevice device, const WGPUSamplerDescriptor* descriptor);
WGPUShaderModule wgpuDeviceCreateShaderModule(WGPUDevice device, const WGPUShaderModuleDescriptor* descriptor);
WGPUBindGroupLayout wgpuDeviceCreateBindGroupLayout(WGPUDevice device, const WGPUBindGroupLayoutDescriptor* descriptor);
WGPUBindGroup wgpuDeviceCreateBindGroup(WGPUDevice device, const WGPUBindGroupDescriptor* descriptor);
WGPUPipelineLayout wgpuDeviceCreatePipelineLayout(WGPUDevice device, const WGPUPipelineLayoutDescriptor* descriptor);
WGPURenderPipeline wgpuDeviceCreateRenderPipeline(WGPUDevice device, const WGPURenderPipelineDescriptor* descriptor);
WGPUFuture wgpuDeviceCreateRenderPipelineAsync(WGPUDevice device, const WGPURenderPipelineDescriptor* descriptor,
                                               WGPUCreateRenderPipelineAsyncCallbackInfo callbackInfo);
/* Raises an error of the given type as if device work had failed, so it reaches error scopes or
   the uncaptured-error callback. */
void wgpuDeviceInjectError(WGPUDevice device, WGPUErrorType type, WGPUStringView message);
WGPUCommandEncoder wgpuDeviceCreateCommandEncoder(WGPUDevice device, const WGPUCommandEncoderDescriptor* descriptor);
void wgpuDevicePushErrorScope(WGPUDevice device, WGPUErrorFilter filter);
/* Pops the innermost scope. The result arrives through the callback, using the callback info's
   mode. */
WGPUFuture wgpuDevicePopErrorScope(WGPUDevice device, WGPUPopErrorScopeCallbackInfo callbackInfo);
/* Destroys the device at once, and the lost callback reports Destroyed. The handle still needs
   wgpuDeviceRelease. */
void wgpuDeviceDestroy(WGPUDevice device);

void wgpuQueueSubmit(WGPUQueue queue, size_t commandCount, const WGPUCommandBuffer* commands);
/* In standard WebGPU, bufferOffset and size are multiples of 4, and the buffer needs CopyDst. */
void wgpuQueueWriteBuffer(WGPUQueue queue, WGPUBuffer buffer, uint64_t bufferOffset, const void* data, size_t size);
void wgpuQueueWriteTexture(WGPUQueue queue, const WGPUTexelCopyTextureInfo* destination, const void* data,
                           size_t dataSize, const WGPUTexelCopyBufferLayout* dataLayout, const WGPUExtent3D* writeSize);
WGPUFuture wgpuQueueOnSubmittedWorkDone(WGPUQueue queue, WGPUQueueWorkDoneCallbackInfo callbackInfo);

WGPUFuture wgpuBufferMapAsync(WGPUBuffer buffer, WGPUMapMode mode, size_t offset, size_t size,
                              WGPUBufferMapCallbackInfo callbackInfo);
/* Valid only while the buffer is mapped. The pointer must not be used after wgpuBufferUnmap. */
void* wgpuBufferGetMappedRange(WGPUBuffer buffer, size_t offset, size_t size);
/* The read-only form for buffers mapped with Read. */
const void* wgpuBufferGetConstMappedRange(WGPUBuffer buffer, size_t offset, size_t size);
void wgpuBufferUnmap(WGPUBuffer buffer);
/* Frees the GPU memory now, while the handle stays valid until wgpuBufferRelease. */
void wgpuBufferDestroy(WGPUBuffer buffer);

WGPUTextureView wgpuTextureCreateView(WGPUTexture texture, const WGPUTextureViewDescriptor* descriptor);
uint32_t wgpuTextureGetWidth(WGPUTexture texture);
uint32_t wgpuTextureGetHeight(WGPUTexture texture);
uint32_t wgpuTextureGetSampleCount(WGPUTexture texture);
WGPUTextureFormat wgpuTextureGetFormat(WGPUTexture texture);
void wgpuTextureDestroy(WGPUTexture texture);

/* Returns a new reference, so it is released with wgpuBindGroupLayoutRelease. */
WGPUBindGroupLayout wgpuRenderPipelineGetBindGroupLayout(WGPURenderPipeline pipeline, uint32_t groupIndex);

WGPURenderPassEncoder wgpuCommandEncoderBeginRenderPass(WGPUCommandEncoder encoder,
                                                        const WGPURenderPassDescriptor* descriptor);
void wgpuCommandEncoderCopyTextureToBuffer(WGPUCommandEncoder encoder, const WGPUTexelCopyTextureInfo* source,
                                           const WGPUTexelCopyBufferInfo* destination, const WGPUExtent3D* copySize);
/* Every pass begun on the encoder is ended before this call. */
WGPUCommandBuffer wgpuCommandEncoderFinish(WGPUCommandEncoder encoder, const WGPUCommandBufferDescriptor* descriptor);

void wgpuRenderPassEncoderSetPipeline(WGPURenderPassEncoder pass, WGPURenderPipeline pipeline);
/* dynamicOffsetCount matches the number of bindings in the group that have hasDynamicOffset set. */
void wgpuRenderPassEncoderSetBindGroup(WGPURenderPassEncoder pass, uint32_t groupIndex, WGPUBindGroup group,
                                       size_t dynamicOffsetCount, const uint32_t* dynamicOffsets);
void wgpuRenderPassEncoderSetVertexBuffer(WGPURenderPassEncoder pass, uint32_t slot, WGPUBuffer buffer, uint64_t offset,
                                          uint64_t size);
void wgpuRenderPassEncoderSetIndexBuffer(WGPURenderPassEncoder pass, WGPUBuffer buffer, WGPUIndexFormat format,
                                         uint64_t offset, uint64_t size);
/* The position and size are in pixels of the attachment. minDepth and maxDepth lie within 0 to 1. */
void wgpuRenderPassEncoderSetViewport(WGPURenderPassEncoder pass, float x, float y, float width, float height,
                                      float minDepth, float maxDepth);
void wgpuRenderPassEncoderSetScissorRect(WGPURenderPassEncoder pass, uint32_t x, uint32_t y, uint32_t width,
                                         uint32_t height);
void wgpuRenderPassEncoderDraw(WGPURenderPassEncoder pass, uint32_t vertexCount, uint32_t instanceCount,
                               uint32_t firstVertex, uint32_t firstInstance);
/* baseVertex is signed and is added to each index before the vertex is fetched. */
void wgpuRenderPassEncoderDrawIndexed(WGPURenderPassEncoder pass, uint32_t indexCount, uint32_t instanceCount,
                                      uint32_t firstIndex, int32_t baseVertex, uint32_t firstInstance);
/* Ends the pass. It comes before wgpuCommandEncoderFinish, and the pass encoder is then released. */
void wgpuRenderPassEncoderEnd(WGPURenderPassEncoder pass);

WGPUStatus wgpuSurfaceGetCapabilities(WGPUSurface surface, WGPUAdapter adapter, WGPUSurfaceCapabilities* capabilities);
void wgpuSurfaceCapabilitiesFreeMembers(WGPUSurfaceCapabilities capabilities);
/* Also applied again after a resize or an Outdated status, with a new size. */
void wgpuSurfaceConfigure(WGPUSurface surface, const WGPUSurfaceConfiguration* config);
/* Fills the caller's struct, and its status is what surface_error interprets. */
void wgpuSurfaceGetCurrentTexture(WGPUSurface surface, WGPUSurfaceTexture* surfaceTexture);
void wgpuSurfacePresent(WGPUSurface surface); /* returns nothing in this build: never read a status */
/* Undoes wgpuSurfaceConfigure. The surface can be configured again afterwards. */
void wgpuSurfaceUnconfigure(WGPUSurface surface);

/* Each Release gives up one reference. The object is freed when its last reference is gone. */
void wgpuInstanceRelease(WGPUInstance instance);
void wgpuAdapterRelease(WGPUAdapter adapter);
void wgpuDeviceRelease(WGPUDevice device);
void wgpuQueueRelease(WGPUQueue queue);
void wgpuBufferRelease(WGPUBuffer buffer);
void wgpuTextureRelease(WGPUTexture texture);
void wgpuTextureViewRelease(WGPUTextureView textureView);
void wgpuSamplerRelease(WGPUSampler sampler);
void wgpuShaderModuleRelease(WGPUShaderModule shaderModule);
void wgpuBindGroupLayoutRelease(WGPUBindGroupLayout bindGroupLayout);
void wgpuBindGroupRelease(WGPUBindGroup bindGroup);
void wgpuPipelineLayoutRelease(WGPUPipelineLayout pipelineLayout);
void wgpuRenderPipelineRelease(WGPURenderPipeline renderPipeline);
void wgpuCommandEncoderRelease(WGPUCommandEncoder commandEncoder);
void wgpuCommandBufferRelease(WGPUCommandBuffer commandBuffer);
void wgpuRenderPassEncoderRelease(WGPURenderPassEncoder renderPassEncoder);
void wgpuSurfaceRelease(WGPUSurface surface);

#ifdef __cplusplus
}
#endif

#endif /* OV_PLATFORM_WEBGPU_H */
