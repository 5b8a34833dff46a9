/* The simulated controller disk: one library that builds, from a
 * simulated-system file, the disk a program runs the trigger manager on
 * (the folders, the chassis description files and other files, the router
 * drivers and the PCI bridge stand-in, the bare-name stand-ins, and the
 * system file the stand-ins read) and tells the environment that points a
 * process at it. The tests, pxitrig, the benchmarks and the Python package
 * (through ctypes) all build their disks with it.
 *
 * Layout below the root (the folders of a controller, plus qorsim/):
 *   qorsim/system.json                the system file (QOR_SIM_SYSTEM)
 *   qorsim/bin/                       the stand-ins loaded by bare name: the
 *                                     PXI query library and every vendor
 *                                     library (chassis attribute 0x1003) of
 *                                     the stand-in folder
 *   qor-rt/system/pxi/                always present (the storage folder)
 *   qor-rt/system/pxi/chassis/FILE    each "chassisDescriptions" entry
 *   qor-rt/system/pxi/drivers/N.dll   each "routerDrivers" entry
 *   qor-rt/system/qorpcibrd.dll       "pciBridge"."library" (default qorpcibrd)
 *   any path of "files"               only when the disk is new: the first
 *                                     content of a controller's disk
 * A disk built before is built again over itself: the system file, the
 * description files, the drivers and the stand-ins are refreshed; the
 * stored settings and every other file stay.
 *
 * Every file is written as the trigger manager writes its own: into a fresh
 * temporary file (never through a link), flushed, then renamed over the
 * old one. What stands at a path of the disk and is not a regular file (a
 * folder at a file's place, a symbolic link, a FIFO, a device) is refused
 * with the path named, and so is a root folder that another user may write
 * to. Paths of the disk are found as the trigger manager finds them (an
 * existing component in any ASCII case).
 *
 * Conventions: every text is UTF-8 and NUL-terminated; an error text is
 * copied into the caller's a_pError (at most a_ErrorSize - 1 bytes and a
 * NUL; nothing when it is null). Calls on one disk are not thread-safe. */
#ifndef QORPXITRM_SIM_QORSIMDISK_QORSIMDISK_H
#define QORPXITRM_SIM_QORSIMDISK_QORSIMDISK_H

#include <stdint.h>

#if defined(_WIN32)
#define QORSIMDISK_CALL __cdecl
#if defined(QORSIMDISK_COMPILE)
#define QORSIMDISK_EXPORT __declspec(dllexport)
#else
#define QORSIMDISK_EXPORT __declspec(dllimport)
#endif
#else
#define QORSIMDISK_CALL
#if defined(QORSIMDISK_COMPILE)
#define QORSIMDISK_EXPORT __attribute__((visibility("default")))
#else
#define QORSIMDISK_EXPORT
#endif
#endif

/* The library's file name, in the folder of the stand-ins. */
#if defined(_WIN32)
#define QORSIMDISK_FILE_NAME "qorsimdisk.dll"
#else
#define QORSIMDISK_FILE_NAME "libqorsimdisk.so"
#endif

/* Results. */
#define QORSIMDISK_OK 0
#define QORSIMDISK_REBUILT 1             /* Create: the disk held another system, now replaced */
#define QORSIMDISK_ERROR_SYSTEM (-1)     /* not a simulated system: not JSON, not an object, a member of the
                                            wrong type, or a path that leaves the disk */
#define QORSIMDISK_ERROR_NO_SYSTEM (-2)  /* no such system file, or no system given and the disk holds none */
#define QORSIMDISK_ERROR_STAND_IN (-3)   /* a stand-in the system needs is not in the stand-in folder */
#define QORSIMDISK_ERROR_REFUSED (-4)    /* a root folder other users may write to; something not a regular
                                            file (or folder) at a path of the disk; a system file that is not
                                            a regular file or is larger than QORSIMDISK_SYSTEM_MOST_BYTES */
#define QORSIMDISK_ERROR_WRITE (-5)      /* a folder or file cannot be created, read or written */
#define QORSIMDISK_ERROR_ARGUMENT (-6)   /* a null pointer where one is needed */

/* The largest system file read (1 MiB): the example systems are a few KB. */
#define QORSIMDISK_SYSTEM_MOST_BYTES (1024u * 1024u)

/* Flags of QorSimDisk_Create. */
#define QORSIMDISK_TEMPORARY 1u /* a_pRoot is the folder to make a fresh disk folder in (null or empty: the
                                   system's temporary folder); QorSimDisk_Destroy removes the disk */

/* What QorSimDisk_Path names. */
#define QORSIMDISK_ROOT 0u            /* the disk's root folder (absolute, native separators) */
#define QORSIMDISK_SYSTEM_FILE 1u     /* qorsim/system.json on the disk */
#define QORSIMDISK_STAND_IN_FOLDER 2u /* qorsim/bin on the disk */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tQorSimDisk tQorSimDisk;

/* Reads the system file a_pPath (a path of the host) into a_pBuffer (at
 * most a_Size bytes, NUL included) and sets *a_pLength to its length
 * without the NUL; with a null a_pBuffer only *a_pLength is set. Only a
 * regular file of at most QORSIMDISK_SYSTEM_MOST_BYTES is read (never one
 * that could block: a FIFO, a device). Returns OK, ERROR_NO_SYSTEM (no such
 * file), ERROR_REFUSED (not a regular file, too large: the error says
 * which), ERROR_WRITE (cannot be read) or ERROR_ARGUMENT (also when
 * a_Size is too small). */
QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_ReadSystem(const char* a_pPath, char* a_pBuffer, uint32_t a_Size,
                                                                 uint32_t* a_pLength, char* a_pError,
                                                                 uint32_t a_ErrorSize);

/* Checks a system text before anything is built from it: valid JSON (else
 * the line and column where it stops being JSON), an object, and the
 * members the disk and the stand-ins read of the right JSON type (else the
 * member, as "chassis[0].slots"). Returns OK or ERROR_SYSTEM. */
QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_CheckSystem(const char* a_pSystem, char* a_pError,
                                                                  uint32_t a_ErrorSize);

/* 1 when the folder a_pRoot holds a disk built by this library, else 0. */
QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_IsDisk(const char* a_pRoot);

/* Builds the disk in the folder a_pRoot (made when missing, closed to
 * other users), or in a fresh folder (QORSIMDISK_TEMPORARY). a_pSystem: the
 * system text; null to build again from the one the disk holds.
 * a_pStandIns: the folder of the stand-ins (the build's module folder, or
 * the installed component sim). On success (OK or REBUILT) *a_ppDisk is
 * the disk, for QorSimDisk_Destroy; on failure it is null, and a temporary
 * folder made for it is gone. */
QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_Create(const char* a_pRoot, uint32_t a_Flags,
                                                             const char* a_pSystem, const char* a_pStandIns,
                                                             tQorSimDisk** a_ppDisk, char* a_pError,
                                                             uint32_t a_ErrorSize);

/* A path of the disk (QORSIMDISK_ROOT, ...); null for another a_Which.
 * Owned by the disk. */
QORSIMDISK_EXPORT const char* QORSIMDISK_CALL QorSimDisk_Path(const tQorSimDisk* a_pDisk, uint32_t a_Which);

/* The file name of the a_Index-th stand-in in qorsim/bin ("qorqpxi.dll"
 * first), which a process loads from there before the trigger manager asks
 * for it by bare name; null past the last. Owned by the disk. */
QORSIMDISK_EXPORT const char* QORSIMDISK_CALL QorSimDisk_StandIn(const tQorSimDisk* a_pDisk, uint32_t a_Index);

/* The a_Index-th environment variable that points a process at the disk:
 * QOR_RT_ROOT, QOR_SIM_SYSTEM, then the module search path (PATH on
 * Windows, LD_LIBRARY_PATH elsewhere) with qorsim/bin in front of its value
 * now. Sets *a_ppName and *a_ppValue (owned by the disk, valid until the
 * next call) and returns OK; ERROR_ARGUMENT past the last. */
QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_Variable(tQorSimDisk* a_pDisk, uint32_t a_Index,
                                                               const char** a_ppName, const char** a_ppValue);

/* Sets every variable of QorSimDisk_Variable in the process environment
 * (through the C runtime the trigger manager and the stand-ins read). */
QORSIMDISK_EXPORT void QORSIMDISK_CALL QorSimDisk_Attach(tQorSimDisk* a_pDisk);

/* Writes a_Size bytes to a_pSystemPath ("/qor-rt/...", "C:\QOR-RT\...")
 * on the disk, parents made, in the disk's safe way. Returns OK,
 * ERROR_SYSTEM (the path leaves the disk), ERROR_REFUSED or ERROR_WRITE. */
QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_WriteFile(tQorSimDisk* a_pDisk, const char* a_pSystemPath,
                                                                const char* a_pData, uint32_t a_Size,
                                                                char* a_pError, uint32_t a_ErrorSize);

/* Frees the disk; a temporary one is removed with everything on it. The
 * environment is left as it is. Null does nothing. */
QORSIMDISK_EXPORT void QORSIMDISK_CALL QorSimDisk_Destroy(tQorSimDisk* a_pDisk);

/* The same calls as pointer types, for a program that loads the library
 * at run time (pxitrig, which runs without the component sim). */
typedef int32_t(QORSIMDISK_CALL* tQorSimDisk_ReadSystem)(const char*, char*, uint32_t, uint32_t*, char*, uint32_t);
typedef int32_t(QORSIMDISK_CALL* tQorSimDisk_CheckSystem)(const char*, char*, uint32_t);
typedef int32_t(QORSIMDISK_CALL* tQorSimDisk_IsDisk)(const char*);
typedef int32_t(QORSIMDISK_CALL* tQorSimDisk_Create)(const char*, uint32_t, const char*, const char*, tQorSimDisk**,
                                                     char*, uint32_t);
typedef const char*(QORSIMDISK_CALL* tQorSimDisk_Path)(const tQorSimDisk*, uint32_t);
typedef const char*(QORSIMDISK_CALL* tQorSimDisk_StandIn)(const tQorSimDisk*, uint32_t);
typedef int32_t(QORSIMDISK_CALL* tQorSimDisk_Variable)(tQorSimDisk*, uint32_t, const char**, const char**);
typedef void(QORSIMDISK_CALL* tQorSimDisk_Attach)(tQorSimDisk*);
typedef int32_t(QORSIMDISK_CALL* tQorSimDisk_WriteFile)(tQorSimDisk*, const char*, const char*, uint32_t, char*,
                                                        uint32_t);
typedef void(QORSIMDISK_CALL* tQorSimDisk_Destroy)(tQorSimDisk*);

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_SIM_QORSIMDISK_QORSIMDISK_H */
