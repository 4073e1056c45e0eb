#pragma once

/** True when the stored account session file holds a token that has not yet expired. Any thread. */
bool hasStoredValidSession();
