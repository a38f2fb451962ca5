#pragma once

#include <QCoroTask>

#include <utility>

namespace pmtest {

// Runs a coroutine to its end in a local event loop and gives its result.
template<typename T>
T Await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace pmtest
