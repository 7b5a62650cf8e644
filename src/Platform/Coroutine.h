#pragma once
// The C++20 coroutine names in std. The web build's standard library (emscripten 3.1.6's libc++)
// has them only as <experimental/coroutine>; everywhere else this is plain <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
