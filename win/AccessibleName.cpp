/*
 * Gives a control a name that accessibility clients read, leaving the rest of its behaviour alone.
 * SetAccessibleName records the control and its current window procedure in g_named, then puts
 * NamedControlProc in front. Asked for the client area's accessible object, that procedure wraps
 * the system's standard one in a NamedAccessible, which answers the name query itself and forwards
 * the others. Further messages go on to the recorded procedure, which WM_NCDESTROY puts back as
 * the record is dropped. The library functions are fetched at run time; without them the control
 * answers as if it had no name given.
 */
#include "win/AccessibleName.h"

#include <oleacc.h>

#include <cstddef>
#include <vector>

#include "win/SystemLibrary.h"

namespace {

// What is taken from the accessibility and automation libraries, loaded on
// first use and kept for the process's life.
struct AccessibilityFunctions {
    // Each pointer stays null when its library or the function in it is not found.
    HRESULT(WINAPI* createStandard)(HWND, LONG, REFIID, void**) = nullptr;
    LRESULT(WINAPI* resultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    BSTR(WINAPI* allocString)(const OLECHAR*) = nullptr;

    // The three are needed together, so one missing function rules out the wrapper as a whole.
    bool Usable() const {
        return createStandard != nullptr && resultFromObject != nullptr && allocString != nullptr;
    }
};

template <typename Function>
void Take(HMODULE library, const char* name, Function& function) {
    // The step through void (*)() is a neutral function type, which lets the result of
    // GetProcAddress be cast to another signature without a compiler warning.
    function = library == nullptr ? nullptr
                                  : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
                                        GetProcAddress(library, name)));
}

const AccessibilityFunctions& Functions() {
    // A local static is set up once, even when several threads arrive together. A failed lookup is
    // kept too and is not tried again.
    static const AccessibilityFunctions functions = [] {
        AccessibilityFunctions loaded;
        const HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
        const HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
        Take(oleacc, "CreateStdAccessibleObject", loaded.createStandard);
        Take(oleacc, "LresultFromObject", loaded.resultFromObject);
        Take(oleaut, "SysAllocString", loaded.allocString);
        return loaded;
    }();
    return functions;
}

// The system's accessible object of a control, with another name for the
// control itself; everything else, its children included, is the system's.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to standard: none is added here, and the last Release
    // gives it back. The name is kept as a pointer, so its text must outlive the object.
    NamedAccessible(IAccessible* standard, const wchar_t* name,
                    BSTR(WINAPI* allocString)(const OLECHAR*))
        : m_standard(standard), m_name(name), m_allocString(allocString) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all
        // three.
        if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Other interfaces come from the standard object itself, without this wrapper.
        return m_standard->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local, because the member can no longer be read after delete this.
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) {
            m_standard->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return m_standard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return m_standard->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrongArgument) override {
        return m_standard->Invoke(member, id, locale, flags, parameters, result, exception,
                                  wrongArgument);
    }

    // IAccessible: the name of the control itself is ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Our name is given only for CHILDID_SELF, which is 0; a row asked for as child 3 gets the
        // standard answer. The type is tested first because lVal has a meaning only when vt is
        // VT_I4. The caller frees the string, so each query allocates a new one.
        if (name != nullptr && child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
            *name = m_allocString(m_name);
            return *name != nullptr ? S_OK : E_OUTOFMEMORY;
        }
        return m_standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return m_standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return m_standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return m_standard->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return m_standard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return m_standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return m_standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return m_standard->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    // Goes to the standard object like the other calls, so it does not change the name that
    // get_accName gives for the control itself.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    // Private, so that the object can end only through Release, never by a direct delete or on the
    // stack.
    ~NamedAccessible() = default;

    // Starts at 1 for the creator. The Release in NamedControlProc takes that one away, so the
    // object lives on only through references added meanwhile, and is freed there if there are
    // none.
    LONG m_references = 1;
    IAccessible* m_standard;  // one reference, released with the last of ours
    const wchar_t* m_name;
    BSTR(WINAPI* m_allocString)(const OLECHAR*);
};

// The controls given a name, looked up on every message they get. A window
// property (which the common controls' subclassing reads twice a message)
// costs a round trip to Wine's server each time, and a list of a thousand
// sets takes thousands of messages to fill.
class NamedControls {
public:
    // next is the procedure that was in place before ours, to be called on to and finally put
    // back. name is not owned.
    struct Control {
        HWND window;
        WNDPROC next;
        const wchar_t* name;
    };

    NamedControls() { InitializeCriticalSection(&m_lock); }

    // Copies the record out under the lock, so the caller can go on using it after the vector has
    // moved or the record is gone. When the window is not known, found is left as it was.
    bool Find(HWND window, Control& found) {
        EnterCriticalSection(&m_lock);
        bool known = false;
        for (const Control& control : m_controls) {
            if (control.window == window) {
                found = control;
                known = true;
                break;
            }
        }
        LeaveCriticalSection(&m_lock);
        return known;
    }
    // Does not look for duplicates; SetAccessibleName asks Find first.
    void Add(const Control& control) {
        EnterCriticalSection(&m_lock);
        m_controls.push_back(control);
        LeaveCriticalSection(&m_lock);
    }
    // The record must go with its window, because Windows may give the same handle to a later
    // window, which Find would then take for a named one. A window without a record changes
    // nothing.
    void Remove(HWND window) {
        EnterCriticalSection(&m_lock);
        for (size_t i = 0; i < m_controls.size(); ++i) {
            if (m_controls[i].window == window) {
                m_controls.erase(m_controls.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        LeaveCriticalSection(&m_lock);
    }

private:
    CRITICAL_SECTION m_lock;
    std::vector<Control> m_controls;
};

// Made before the program's first window, while only one thread runs, and
// never freed: a control may get its last messages as the program ends.
NamedControls* const g_named = new NamedControls;

LRESULT CALLBACK NamedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    NamedControls::Control control = {};
    if (!g_named->Find(window, control)) {
        // Without a record there is no earlier procedure to pass the message to.
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // The object id is a 32-bit value, and OBJID_CLIENT is negative. In a 64-bit lParam it may
    // come without its sign, as 0x00000000FFFFFFFC; cut to a LONG, that is -4 and compares equal.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        const AccessibilityFunctions& functions = Functions();
        IAccessible* standard = nullptr;
        // When the functions are missing or the standard object cannot be made, control falls
        // through to the earlier procedure below.
        if (functions.Usable() &&
            SUCCEEDED(functions.createStandard(window, OBJID_CLIENT, __uuidof(IAccessible),
                                               reinterpret_cast<void**>(&standard)))) {
            auto* named = new NamedAccessible(standard, control.name, functions.allocString);
            // The message's own wParam has to be passed here, and the result returned unchanged,
            // for the asking side to get the object from it.
            const LRESULT result = functions.resultFromObject(__uuidof(IAccessible), wParam, named);
            named->Release();  // the result holds its own reference
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        // Whatever was the control's procedure before is again, and gets
        // this last message.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control.next));
        // The last call below still works, since control is a copy that keeps next.
        g_named->Remove(window);
    }
    return CallWindowProcW(control.next, window, message, wParam, lParam);
}

}  // namespace

// The text is not copied, so name must stay valid for as long as the control exists, as a string
// literal does.
void SetAccessibleName(HWND control, const wchar_t* name) {
    NamedControls::Control named = {};
    // A second call for the same control keeps the first name. Going on would record
    // NamedControlProc as its own next, and it would then call itself without end.
    if (control == nullptr || g_named->Find(control, named)) {
        return;
    }
    named.window = control;
    named.name = name;
    // Known before the procedure changes, so that the first message finds it.
    named.next = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    g_named->Add(named);
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NamedControlProc));
}
