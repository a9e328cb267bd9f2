// One door to the coroutine support of the standard library in use: the
// web build's older standard library only offers the experimental header.
#pragma once

#if defined(__cpp_impl_coroutine) && __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#else
#error "no coroutine support in this standard library"
#endif
