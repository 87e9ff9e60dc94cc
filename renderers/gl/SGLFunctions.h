#pragma once
#include "platform/rendererHost.h"

#include <GL/gl.h>
#include <GL/glext.h>

// The OpenGL functions the back end calls, taken from the host's context (the back end links no
// OpenGL library).
struct SGLFunctions {
    decltype(&glGetString) getString = nullptr;
    decltype(&glGetIntegerv) getIntegerv = nullptr;
    decltype(&glIsEnabled) isEnabled = nullptr;
    decltype(&glEnable) enable = nullptr;
    decltype(&glDisable) disable = nullptr;
    decltype(&glViewport) viewport = nullptr;
    decltype(&glClearColor) clearColor = nullptr;
    decltype(&glClearDepth) clearDepth = nullptr;
    decltype(&glClearStencil) clearStencil = nullptr;
    decltype(&glClear) clear = nullptr;
    decltype(&glPixelStorei) pixelStorei = nullptr;
    decltype(&glReadPixels) readPixels = nullptr;
    decltype(&glGenTextures) genTextures = nullptr;
    decltype(&glDeleteTextures) deleteTextures = nullptr;
    decltype(&glBindTexture) bindTexture = nullptr;
    decltype(&glTexImage2D) texImage2D = nullptr;
    decltype(&glTexSubImage2D) texSubImage2D = nullptr;
    decltype(&glTexParameteri) texParameteri = nullptr;
    decltype(&glScissor) scissor = nullptr;
    decltype(&glMatrixMode) matrixMode = nullptr;
    decltype(&glLoadMatrixf) loadMatrixf = nullptr;
    decltype(&glDepthFunc) depthFunc = nullptr;
    decltype(&glFogi) fogi = nullptr;
    decltype(&glFogf) fogf = nullptr;
    decltype(&glFogfv) fogfv = nullptr;
    decltype(&glLightfv) lightfv = nullptr;
    decltype(&glLightModelfv) lightModelfv = nullptr;
    decltype(&glMaterialfv) materialfv = nullptr;
    decltype(&glCullFace) cullFace = nullptr;
    decltype(&glFrontFace) frontFace = nullptr;
    decltype(&glAlphaFunc) alphaFunc = nullptr;
    decltype(&glBlendFunc) blendFunc = nullptr;
    decltype(&glStencilFunc) stencilFunc = nullptr;
    decltype(&glStencilOp) stencilOp = nullptr;
    // Multitexture: null on a context with one texture unit.
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    // Frame buffer objects, core or EXT.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    // Vertex arrays, and buffer objects where the context has them (null otherwise).
    decltype(&glEnableClientState) enableClientState = nullptr;
    decltype(&glDisableClientState) disableClientState = nullptr;
    decltype(&glVertexPointer) vertexPointer = nullptr;
    decltype(&glNormalPointer) normalPointer = nullptr;
    decltype(&glTexCoordPointer) texCoordPointer = nullptr;
    decltype(&glColorPointer) colorPointer = nullptr;
    decltype(&glDrawElements) drawElements = nullptr;
    decltype(&glDepthMask) depthMask = nullptr;
    decltype(&glColor4f) color4f = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;

    // The functions every context has; false when one is missing.
    bool load(plat::RendererHost& host);
    // The fixed-function state of the compatibility profile: matrices, fog, lights, culling,
    // alpha test, blending and stencil.
    bool loadFixedFunction(plat::RendererHost& host);
    // Frame buffer objects with blitting; false when the context has none.
    bool loadFramebuffers(plat::RendererHost& host);
    // Vertex arrays; false when one is missing. Buffer objects are loaded when present.
    bool loadVertexArrays(plat::RendererHost& host);
    bool hasBufferObjects() const {
        return genBuffers != nullptr && deleteBuffers != nullptr && bindBuffer != nullptr && bufferData != nullptr;
    }
};

template <typename Function>
bool loadGLFunction(plat::RendererHost& host, Function& function, const char* const name) {
    function = reinterpret_cast<Function>(host.glProc(name));
    return function != nullptr;
}

inline bool SGLFunctions::load(plat::RendererHost& host) {
    if (!loadGLFunction(host, activeTexture, "glActiveTexture")) {
        loadGLFunction(host, activeTexture, "glActiveTextureARB");
    }
    return loadGLFunction(host, getString, "glGetString") && loadGLFunction(host, getIntegerv, "glGetIntegerv") &&
           loadGLFunction(host, isEnabled, "glIsEnabled") && loadGLFunction(host, enable, "glEnable") &&
           loadGLFunction(host, disable, "glDisable") && loadGLFunction(host, viewport, "glViewport") &&
           loadGLFunction(host, clearColor, "glClearColor") &&
           loadGLFunction(host, clearDepth, "glClearDepth") && loadGLFunction(host, clearStencil, "glClearStencil") &&
           loadGLFunction(host, clear, "glClear") && loadGLFunction(host, pixelStorei, "glPixelStorei") &&
           loadGLFunction(host, readPixels, "glReadPixels") && loadGLFunction(host, genTextures, "glGenTextures") &&
           loadGLFunction(host, deleteTextures, "glDeleteTextures") &&
           loadGLFunction(host, bindTexture, "glBindTexture") && loadGLFunction(host, texImage2D, "glTexImage2D") &&
           loadGLFunction(host, texSubImage2D, "glTexSubImage2D") &&
           loadGLFunction(host, texParameteri, "glTexParameteri") && loadFixedFunction(host);
}

inline bool SGLFunctions::loadFixedFunction(plat::RendererHost& host) {
    return loadGLFunction(host, scissor, "glScissor") && loadGLFunction(host, matrixMode, "glMatrixMode") &&
           loadGLFunction(host, loadMatrixf, "glLoadMatrixf") && loadGLFunction(host, depthFunc, "glDepthFunc") &&
           loadGLFunction(host, fogi, "glFogi") && loadGLFunction(host, fogf, "glFogf") &&
           loadGLFunction(host, fogfv, "glFogfv") && loadGLFunction(host, lightfv, "glLightfv") &&
           loadGLFunction(host, lightModelfv, "glLightModelfv") && loadGLFunction(host, materialfv, "glMaterialfv") &&
           loadGLFunction(host, cullFace, "glCullFace") && loadGLFunction(host, frontFace, "glFrontFace") &&
           loadGLFunction(host, alphaFunc, "glAlphaFunc") && loadGLFunction(host, blendFunc, "glBlendFunc") &&
           loadGLFunction(host, stencilFunc, "glStencilFunc") && loadGLFunction(host, stencilOp, "glStencilOp");
}

inline bool SGLFunctions::loadFramebuffers(plat::RendererHost& host) {
    const auto either = [&host](auto& function, const char* const core, const char* const ext) {
        return loadGLFunction(host, function, core) || loadGLFunction(host, function, ext);
    };
    return either(genFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT") &&
           either(deleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT") &&
           either(bindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT") &&
           either(framebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT") &&
           either(genRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT") &&
           either(deleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT") &&
           either(bindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT") &&
           either(renderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT") &&
           either(framebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT") &&
           either(checkFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT") &&
           either(blitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT");
}

inline bool SGLFunctions::loadVertexArrays(plat::RendererHost& host) {
    if (!loadGLFunction(host, genBuffers, "glGenBuffers") || !loadGLFunction(host, deleteBuffers, "glDeleteBuffers") ||
        !loadGLFunction(host, bindBuffer, "glBindBuffer") || !loadGLFunction(host, bufferData, "glBufferData")) {
        genBuffers = nullptr;
        deleteBuffers = nullptr;
        bindBuffer = nullptr;
        bufferData = nullptr;
    }
    return loadGLFunction(host, enableClientState, "glEnableClientState") &&
           loadGLFunction(host, disableClientState, "glDisableClientState") &&
           loadGLFunction(host, vertexPointer, "glVertexPointer") &&
           loadGLFunction(host, normalPointer, "glNormalPointer") &&
           loadGLFunction(host, texCoordPointer, "glTexCoordPointer") &&
           loadGLFunction(host, colorPointer, "glColorPointer") &&
           loadGLFunction(host, drawElements, "glDrawElements") && loadGLFunction(host, depthMask, "glDepthMask") &&
           loadGLFunction(host, color4f, "glColor4f");
}
