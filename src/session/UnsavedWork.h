#pragma once

// A window that can hold work the user has typed and not yet saved (charge lines,
// assessment lines). Exit asks before such work is dropped.
class UnsavedWork
{
public:
    virtual ~UnsavedWork() = default;
    virtual bool hasUnsavedWork() const = 0;
};
