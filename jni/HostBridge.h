/// The bridge's one piece of state: the host activity object the host handed over through
/// `initJNIBridge`. Every instance-method call to the host is made on it.
#pragma once

#include <jni.h>

/// Stores a new global reference to `activity` as the host activity; later calls reach it. The
/// global reference before it is deleted, so a replaced activity can be collected; a call on
/// another thread works on a local reference of its own and is not disturbed.
void setHostActivity(JNIEnv* env, jobject activity);
