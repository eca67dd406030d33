#pragma once
// The commands that act on the device as a whole or on the console itself.
namespace zuv {

struct Session;

void KESTRAN_command(Session& s);
void DISP_command(Session& s);
void INIT_command(Session& s);
void PERM_command(Session& s);
void RESET_command(Session& s);
void GPS_command(Session& s);
void H_command(Session& s);
void BLINK_command(Session& s);
void COM_command(Session& s);
void Q_command(Session& s);

}  // namespace zuv
