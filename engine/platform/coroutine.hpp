#pragma once
// The coroutine library under one name on every build: the standard <coroutine> where the library has
// it, the older <experimental/coroutine> (the web build's libc++) where it does not. Code names its
// types as kb::co::coroutine_handle, kb::co::suspend_always and so on.
#if __has_include(<coroutine>)
#include <coroutine>
namespace kb::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace kb::co
#else
#include <experimental/coroutine>
namespace kb::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace kb::co
#endif
