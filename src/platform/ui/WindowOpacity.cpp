/*
 * Opacity is set only where the platform can show it, and the returned bool tells the caller
 * whether the request was taken up. set() checks its arguments, then lets an installed hook answer
 * in place of the platform, and otherwise asks supported(). Windows and macOS are recognised by
 * name, while on X11 the server is asked on each call whether a compositor is running, so the
 * answer can change during a session.
 */
#include "WindowOpacity.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLibrary>
#include <QWidget>
#include <cstdlib>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace {
WindowOpacity::Hook &hook()
{
    static WindowOpacity::Hook h;
    return h;
}

#if defined(QT_FEATURE_xcb) && QT_CONFIG(xcb)
// A compositing manager owns the selection _NET_WM_CM_S<screen>. The X calls are taken
// from the X library that the platform plugin already loaded, so nothing more is linked.
bool x11Compositing()
{
    // The interface is null when Qt is not running on X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    struct Cookie { unsigned int sequence; };
    // These structs follow the memory layout of xcb's replies up to the field that is read, so the
    // order and width of their members must not change.
    struct AtomReply { quint8 type, pad; quint16 seq; quint32 length; quint32 atom; };
    struct OwnerReply { quint8 type, pad; quint16 seq; quint32 length; quint32 owner; };
    using InternAtom = Cookie (*)(void *, quint8, quint16, const char *);
    using InternAtomReply = AtomReply *(*)(void *, Cookie, void **);
    using GetOwner = Cookie (*)(void *, quint32);
    using GetOwnerReply = OwnerReply *(*)(void *, Cookie, void **);
    // A function that cannot be resolved counts as no compositor. The QLibrary object does not
    // unload the library when it goes out of scope.
    QLibrary xcb(QStringLiteral("xcb"), 1);
    auto internAtom = reinterpret_cast<InternAtom>(xcb.resolve("xcb_intern_atom"));
    auto internAtomReply = reinterpret_cast<InternAtomReply>(xcb.resolve("xcb_intern_atom_reply"));
    auto getOwner = reinterpret_cast<GetOwner>(xcb.resolve("xcb_get_selection_owner"));
    auto getOwnerReply = reinterpret_cast<GetOwnerReply>(xcb.resolve("xcb_get_selection_owner_reply"));
    if (!internAtom || !internAtomReply || !getOwner || !getOwnerReply)
        return false;
    // The screen of DISPLAY (":0.1" is screen 1); the first screen otherwise.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    // In ":0.1" the dot comes after the colon, so the text behind it gives screen 1. In
    // "desk.local:0" the last dot belongs to the host name and the screen is 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    void *c = x11->connection();
    // The 1 asks for the atom only if it already exists; otherwise the reply holds atom 0, which
    // is taken below as no compositor.
    AtomReply *atom = internAtomReply(c, internAtom(c, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const quint32 atomId = atom->atom;
    // xcb allocates replies with malloc and leaves them to the caller, so the value is copied out
    // before the reply is freed.
    std::free(atom);
    if (!atomId)
        return false;
    OwnerReply *owner = getOwnerReply(c, getOwner(c, atomId), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != 0;
    std::free(owner);
    return owned;
}
#else
bool x11Compositing() { return false; }
#endif
} // namespace

namespace WindowOpacity {
bool supported()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11Compositing();
    // Wayland leaves a window's transparency to its client's drawing: no whole-window
    // opacity there, as on the offscreen and minimal platforms.
    return platform == QLatin1String("windows") || platform == QLatin1String("cocoa");
}

bool set(QWidget *window, int alpha)
{
    // This comes before the hook, so a hook sees only a real window and an alpha from 0 to 255.
    if (!window || alpha < 0 || alpha > 255)
        return false;
    if (hook())
        return hook()(window, alpha);
    if (!supported())
        return false;
    // The division must be in floating point: 128 gives about 0.502, where whole numbers would
    // give 0 for everything below 255.
    window->setWindowOpacity(alpha / 255.0);
    return true;
}

void setHook(Hook h) { hook() = std::move(h); }
} // namespace WindowOpacity
