#pragma once
// Status and Result on the Qt side of the engine, where reasons come from and go to QString.

#include <QString>

#include "model/Status.h"

namespace ws {

inline Status Failure(const QString& reason) { return Status::Fail(reason.toStdString()); }

inline QString Reason(const Status& status) { return QString::fromStdString(status.error); }

template <class T>
QString Reason(const Result<T>& result) {
  return QString::fromStdString(result.error());
}

}  // namespace ws
