/*
 * Resolves OpenGL entry points by name through a host's glProc and keeps them as typed pointers in
 * one struct, so calls go through the struct instead of linked symbols. A single call to load runs
 * down a chain: the basic functions, then loadFixedFunction, which ends in loadLists, and its
 * result covers all three groups. Frame buffer functions stand outside that chain and need their
 * own call to loadFramebuffers, whose failure leaves the other pointers usable. Each chain stops
 * at the first name that yields null, so the returned bool, not a single pointer, tells whether a
 * group is complete.
 */
#pragma once
#include "platform/rendererHost.h"

#include <GL/gl.h>
#include <GL/glext.h>

// The OpenGL functions the back end calls, taken from the host's context (the back end links no
// OpenGL library).
struct SGLFunctions {
    // decltype takes only the type of the declaration in gl.h, signature and calling convention
    // included. The operand is not evaluated, so no reference to the OpenGL library's symbol
    // arises. The null defaults matter because a load that stops early never writes the members
    // after the missing one.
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
    // The row alignment set here applies to readPixels, texImage2D and texSubImage2D alike. It
    // starts at 4 in a new context: a row of three 16-bit pixels takes 6 bytes but is stepped over
    // as 8.
    decltype(&glPixelStorei) pixelStorei = nullptr;
    decltype(&glReadPixels) readPixels = nullptr;
    decltype(&glGenTextures) genTextures = nullptr;
    decltype(&glDeleteTextures) deleteTextures = nullptr;
    decltype(&glBindTexture) bindTexture = nullptr;
    decltype(&glTexImage2D) texImage2D = nullptr;
    decltype(&glTexSubImage2D) texSubImage2D = nullptr;
    decltype(&glTexParameteri) texParameteri = nullptr;
    // While the scissor test is enabled the rectangle limits clear as well as drawing.
    decltype(&glScissor) scissor = nullptr;
    decltype(&glMatrixMode) matrixMode = nullptr;
    // Replaces the matrix on top of the stack that matrixMode last selected, reading 16 floats in
    // column-major order.
    decltype(&glLoadMatrixf) loadMatrixf = nullptr;
    decltype(&glDepthFunc) depthFunc = nullptr;
    decltype(&glFogi) fogi = nullptr;
    decltype(&glFogf) fogf = nullptr;
    decltype(&glFogfv) fogfv = nullptr;
    // A light position is transformed by the modelview matrix current at the time of the call, so
    // that matrix has to be loaded first.
    decltype(&glLightfv) lightfv = nullptr;
    decltype(&glLightModelfv) lightModelfv = nullptr;
    decltype(&glMaterialfv) materialfv = nullptr;
    decltype(&glCullFace) cullFace = nullptr;
    decltype(&glFrontFace) frontFace = nullptr;
    decltype(&glAlphaFunc) alphaFunc = nullptr;
    decltype(&glBlendFunc) blendFunc = nullptr;
    decltype(&glStencilFunc) stencilFunc = nullptr;
    decltype(&glStencilOp) stencilOp = nullptr;
    // Vertex arrays and the per-list state of the lists.
    decltype(&glEnableClientState) enableClientState = nullptr;
    decltype(&glDisableClientState) disableClientState = nullptr;
    // For arrays in client memory OpenGL keeps only the address, as with the three pointer
    // functions below; the data must stay alive and in place until the draw call has read it.
    decltype(&glVertexPointer) vertexPointer = nullptr;
    decltype(&glNormalPointer) normalPointer = nullptr;
    decltype(&glColorPointer) colorPointer = nullptr;
    decltype(&glTexCoordPointer) texCoordPointer = nullptr;
    decltype(&glDrawElements) drawElements = nullptr;
    decltype(&glDrawArrays) drawArrays = nullptr;
    // The depth and colour write masks also govern clear: with depth writes off, clearing the
    // depth buffer changes nothing.
    decltype(&glDepthMask) depthMask = nullptr;
    decltype(&glColorMask) colorMask = nullptr;
    decltype(&glTexEnvi) texEnvi = nullptr;
    decltype(&glColor4f) color4f = nullptr;
    decltype(&glLoadIdentity) loadIdentity = nullptr;
    // Acts on the stack of the current matrix mode, so the matching popMatrix must run under the
    // same mode.
    decltype(&glPushMatrix) pushMatrix = nullptr;
    decltype(&glPopMatrix) popMatrix = nullptr;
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
    // Resolved last by loadFramebuffers. A context that has the ten functions above but not this
    // one makes that call return false although those ten pointers are set.
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    // The functions every context has; false when one is missing.
    bool load(plat::RendererHost& host);
    // The fixed-function state of the compatibility profile: matrices, fog, lights, culling,
    // alpha test, blending and stencil.
    bool loadFixedFunction(plat::RendererHost& host);
    // Vertex arrays and what the lists switch per list.
    bool loadLists(plat::RendererHost& host);
    // Frame buffer objects with blitting; false when the context has none.
    bool loadFramebuffers(plat::RendererHost& host);
};

// Function is deduced from the member passed in, so the untyped address is cast to exactly that
// member's type. Nothing checks that the name belongs to the member; a mismatched pair would
// compile and call the wrong function.
template <typename Function>
bool loadGLFunction(plat::RendererHost& host, Function& function, const char* const name) {
    // The member is written even when the lookup fails, so a failed lookup replaces an earlier
    // pointer with null.
    function = reinterpret_cast<Function>(host.glProc(name));
    return function != nullptr;
}

// Being defined in a header, the member functions need inline; otherwise two source files
// including it would define them twice.
inline bool SGLFunctions::load(plat::RendererHost& host) {
    // Tried outside the chain below and with its result dropped, because a missing activeTexture
    // must not fail the load. If both names fail the pointer ends up null, which callers have to
    // test before using it.
    if (!loadGLFunction(host, activeTexture, "glActiveTexture")) {
        loadGLFunction(host, activeTexture, "glActiveTextureARB");
    }
    // The && chain stops at the first null. Since loadFixedFunction is its last operand, true here
    // also means that the fixed-function and list groups are complete.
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

// If glFogf were missing, for example, scissor to fogi would be set, fogf would be null, and fogfv
// and everything after it, loadLists included, would keep their former values.
inline bool SGLFunctions::loadFixedFunction(plat::RendererHost& host) {
    return loadGLFunction(host, scissor, "glScissor") && loadGLFunction(host, matrixMode, "glMatrixMode") &&
           loadGLFunction(host, loadMatrixf, "glLoadMatrixf") && loadGLFunction(host, depthFunc, "glDepthFunc") &&
           loadGLFunction(host, fogi, "glFogi") && loadGLFunction(host, fogf, "glFogf") &&
           loadGLFunction(host, fogfv, "glFogfv") && loadGLFunction(host, lightfv, "glLightfv") &&
           loadGLFunction(host, lightModelfv, "glLightModelfv") && loadGLFunction(host, materialfv, "glMaterialfv") &&
           loadGLFunction(host, cullFace, "glCullFace") && loadGLFunction(host, frontFace, "glFrontFace") &&
           loadGLFunction(host, alphaFunc, "glAlphaFunc") && loadGLFunction(host, blendFunc, "glBlendFunc") &&
           loadGLFunction(host, stencilFunc, "glStencilFunc") && loadGLFunction(host, stencilOp, "glStencilOp") &&
           loadLists(host);
}

// Reached from load only after every earlier function has been found; its result becomes the
// result of the whole chain.
inline bool SGLFunctions::loadLists(plat::RendererHost& host) {
    return loadGLFunction(host, enableClientState, "glEnableClientState") &&
           loadGLFunction(host, disableClientState, "glDisableClientState") &&
           loadGLFunction(host, vertexPointer, "glVertexPointer") &&
           loadGLFunction(host, normalPointer, "glNormalPointer") &&
           loadGLFunction(host, colorPointer, "glColorPointer") &&
           loadGLFunction(host, texCoordPointer, "glTexCoordPointer") &&
           loadGLFunction(host, drawElements, "glDrawElements") && loadGLFunction(host, drawArrays, "glDrawArrays") &&
           loadGLFunction(host, depthMask, "glDepthMask") && loadGLFunction(host, colorMask, "glColorMask") &&
           loadGLFunction(host, texEnvi, "glTexEnvi") && loadGLFunction(host, color4f, "glColor4f") &&
           loadGLFunction(host, loadIdentity, "glLoadIdentity") && loadGLFunction(host, pushMatrix, "glPushMatrix") &&
           loadGLFunction(host, popMatrix, "glPopMatrix");
}

// Independent of load, so frame buffer objects can be treated as optional.
inline bool SGLFunctions::loadFramebuffers(plat::RendererHost& host) {
    // The parameter is a generic reference because the members have different pointer types and
    // the lookup must write to the member itself. The EXT name is asked for only after the core
    // name gave null, and its result overwrites that null.
    const auto either = [&host](auto& function, const char* const core, const char* const ext) {
        return loadGLFunction(host, function, core) || loadGLFunction(host, function, ext);
    };
    // The choice between core and EXT is made for each function separately, not once for the whole
    // set.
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
